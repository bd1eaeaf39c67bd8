// Downloads the document model into $OSKRA_MODEL_OUT_DIR/onnx-community/gliner_multi_pii-v1.
import { fetchModel, main, requiredDir } from './fetch-lib.mjs';

main(() => fetchModel('onnx-community/gliner_multi_pii-v1', requiredDir('OSKRA_MODEL_OUT_DIR')));
