// @ts-check
// The worker side of the model tier: the models are loaded on first use and kept by the thread
// for the life of the process; every later text is read with them.
import { readText } from '../workers/shared-text.js';
import { loadSpanModel, loadTokenClassifier } from './load.js';

let held = null; // { key, models: Promise }

async function load({ tier, modelDir, pfModelDir, threshold }) {
  if (tier === 'lite') return { text: await loadTokenClassifier(modelDir, 'onnx/model_quantized.onnx'), source: null };
  const text = await loadSpanModel(modelDir, threshold);
  if (!pfModelDir) return { text, source: null };
  try {
    return { text, source: await loadTokenClassifier(pfModelDir, 'onnx/model_quantized.onnx') };
  } catch (err) {
    return { text, source: null, sourceError: err.message };
  }
}

function models(settings) {
  const key = JSON.stringify(settings);
  if (held?.key !== key) held = { key, models: load(settings) };
  return held.models;
}

export async function loadModels(settings) {
  const m = await models(settings);
  return { source: Boolean(m.source), sourceError: m.sourceError ?? null };
}

export async function detectWithModels({ settings, text, source }) {
  const m = await models(settings);
  return (source && m.source ? m.source : m.text)(readText(text));
}
