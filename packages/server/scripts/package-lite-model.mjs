// Release step: fetches the lite model that ships inside the application, with the same checks
// as the downloads the application makes.
//   node packages/server/scripts/package-lite-model.mjs [models-folder]
// The folder defaults to apps/extension/public/models in the source tree, where a development
// build looks for the lite model; scripts/stage.sh copies it from there into the resource folder.
import { fileURLToPath } from 'node:url';
import { fetchPinnedModel, main } from './fetch-lib.mjs';

const sourceTree = fileURLToPath(new URL('../../../apps/extension/public/models', import.meta.url));

main(() => fetchPinnedModel('Xenova/bert-base-multilingual-cased-ner-hrl', process.argv[2] ?? sourceTree));
