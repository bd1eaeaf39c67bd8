// Downloads the source-file model into $OSKRA_MODEL_OUT_DIR/openai/privacy-filter.
import { fetchPinnedModel, main, requiredDir } from './fetch-lib.mjs';

main(() => fetchPinnedModel('openai/privacy-filter', requiredDir('OSKRA_MODEL_OUT_DIR')));
