// @ts-check
// Loads the model folders the application downloads or ships and gives each one a detect
// function. Runs inside the model worker: onnxruntime's sessions and the tokenizers live there
// for the life of the process.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import ort from 'onnxruntime-node';
import { findSpans } from './gliner.js';
import { SPAN_LABELS, readClasses } from './labels.js';
import { classify } from './token-classifier.js';
import { loadTokenizer } from './tokenizer.js';

const MAX_WINDOW = 512;

function readJson(dir, name, fallback) {
  let raw;
  try {
    raw = readFileSync(join(dir, name), 'utf8');
  } catch (err) {
    if (fallback !== undefined && err.code === 'ENOENT') return fallback;
    throw new Error(`${name}: ${err.code ?? err.message}`);
  }
  try {
    return JSON.parse(raw);
  } catch {
    throw new Error(`${name} is not valid JSON`);
  }
}

async function session(dir, file) {
  try {
    return await ort.InferenceSession.create(join(dir, file), {
      executionProviders: ['cpu'],
      graphOptimizationLevel: 'all',
    });
  } catch (err) {
    throw new Error(`${file}: ${String(err.message ?? err).split('\n')[0]}`);
  }
}

// Feeds only the inputs the model declares; `inputs` maps names to { type, data, dims }.
function runner(sess, output) {
  const name = sess.outputNames.includes(output) ? output : sess.outputNames[0];
  return async (inputs) => {
    const feeds = {};
    for (const input of sess.inputNames) {
      const v = inputs[input];
      if (!v) throw new Error(`model input ${input} is not one we can give`);
      feeds[input] = new ort.Tensor(v.type, v.data, v.dims);
    }
    const result = await sess.run(feeds);
    const out = result[name];
    return { data: out.data, dims: out.dims };
  };
}

// BERT-style token classifiers: the lite model and the source-file model.
export async function loadTokenClassifier(dir, file) {
  const tokenizer = loadTokenizer(readJson(dir, 'tokenizer.json'));
  const config = readJson(dir, 'config.json');
  const classes = readClasses(config);
  const window = Math.min(MAX_WINDOW, config.max_position_embeddings ?? MAX_WINDOW) - 2;
  if (window < 2) throw new Error('config.json: max_position_embeddings is too small');
  const run = runner(await session(dir, file), 'logits');
  const model = { tokenizer, classes, window, overlap: window >> 2 };
  return (text) =>
    classify(text, model, ({ ids, mask, types, dims }) =>
      run({
        input_ids: { type: 'int64', data: ids, dims },
        attention_mask: { type: 'int64', data: mask, dims },
        token_type_ids: { type: 'int64', data: types, dims },
      }),
    );
}

export async function loadSpanModel(dir, threshold) {
  const tokenizer = loadTokenizer(readJson(dir, 'tokenizer.json'));
  const g = readJson(dir, 'gliner_config.json', {});
  const config = {
    maxWidth: g.max_width ?? 12,
    maxWords: g.max_len ?? 384,
    maxTokens: MAX_WINDOW,
    entToken: g.ent_token ?? '<<ENT>>',
    sepToken: g.sep_token ?? '<<SEP>>',
  };
  for (const marker of [config.entToken, config.sepToken]) {
    if (!tokenizer.added.has(marker)) throw new Error(`tokenizer.json lacks the marker ${marker}`);
  }
  const run = runner(await session(dir, 'onnx/model.onnx'), 'logits');
  const model = {
    tokenizer,
    labels: SPAN_LABELS.map(([l]) => l),
    types: SPAN_LABELS.map(([, t]) => t),
    config,
    threshold,
  };
  return (text) => findSpans(text, model, run);
}
