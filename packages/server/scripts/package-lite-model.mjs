// Release step: fetches the lite model that ships inside the application, with the same checks
// as the downloads the application makes (one commit, the host's published digests or pinned
// ones, a manifest beside it).
//   node packages/server/scripts/package-lite-model.mjs [models-folder]
// The folder defaults to apps/extension/public/models in the source tree, where a development
// build looks for the lite model and scripts/stage.sh copies it from; scripts/package.sh runs it
// into the build folder and hands that copy to the stage step.
import { fileURLToPath } from 'node:url';
import { fetchModel, main } from './fetch-lib.mjs';

const sourceTree = fileURLToPath(new URL('../../../apps/extension/public/models', import.meta.url));

main(() => fetchModel('Xenova/bert-base-multilingual-cased-ner-hrl', process.argv[2] ?? sourceTree));
