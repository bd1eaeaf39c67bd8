// Downloads the source-file model into $OSKRA_MODEL_OUT_DIR/openai/privacy-filter.
import { fetchModel, main, requiredDir } from './fetch-lib.mjs';

main(() => fetchModel('openai/privacy-filter', requiredDir('OSKRA_MODEL_OUT_DIR')));
