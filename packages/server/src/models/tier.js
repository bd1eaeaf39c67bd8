// @ts-check
// The model tier as the service sees it: a thread of its own that holds the models, and a
// detect function that joins the models' findings to the pattern rules'. Loading happens before
// the service announces itself, so the tier it reports is the one that runs; a model that
// cannot be loaded leaves the service on the pattern rules, never without detection.
import { errors } from '../errors.js';
import { WorkerPool } from '../workers/pool.js';
import { handOver } from '../workers/shared-text.js';

export class ModelTier {
  // One thread that never retires: the models are loaded once and only it holds them. Should it
  // die, the pool starts another and the next text loads them again.
  #pool = new WorkerPool({ size: 1, idleMs: Infinity });

  constructor(settings, log) {
    this.settings = settings;
    this.log = log;
    this.tier = settings.tier;
    this.hasSourceModel = false;
  }

  // Resolves with null once the models are loaded, or with the reason they could not be.
  async start() {
    try {
      const { source, sourceError } = await this.#pool.run('modelsLoad', this.settings);
      this.hasSourceModel = source;
      if (sourceError)
        this.log(`source-file model could not be loaded (${sourceError}); source files use the document model`);
      return null;
    } catch (err) {
      return String(err?.message ?? err).split('\n')[0];
    }
  }

  // Findings of the models for one text (sorted, not overlapping). `source`: the text is code
  // or configuration, which the source-file model reads when it is there.
  async detect(text, { source = false } = {}) {
    try {
      return await this.#pool.run('modelsDetect', {
        settings: this.settings,
        text: handOver(text),
        source: source && this.hasSourceModel,
      });
    } catch (err) {
      this.log(`model detection failed (${err?.name ?? 'Error'}: ${String(err?.message ?? err).split('\n')[0]})`);
      throw errors.modelFailed();
    }
  }

  close() {
    return this.#pool.close();
  }
}

// Starts the tier the configuration asks for. Resolves with the running ModelTier, or with
// null (pattern rules only) when none was asked for or its models cannot be loaded.
export async function startModelTier(config, log) {
  const { requestedTier: tier, modelDir } = config;
  if (tier !== 'lite' && tier !== 'full') return null;
  if (!modelDir) {
    log(`tier ${tier} requested without OSKRA_MODEL_DIR; detecting with the regex tier`);
    return null;
  }
  const models = new ModelTier(
    { tier, modelDir, pfModelDir: tier === 'full' ? config.pfModelDir : null, threshold: config.fullThreshold },
    log,
  );
  const failed = await models.start();
  if (failed === null) return models;
  log(`model folder ${modelDir} could not be loaded (${failed}); detecting with the regex tier`);
  await models.close();
  return null;
}

// Pattern findings win where the two overlap: they are exact, and they carry the credential
// and identifier types the policy treats most strictly. A name or an address that the rules
// found in part ("Marta Vidal" of "Marta Vidal Roca") takes the model's fuller span of the same
// type, where that covers no other finding.
const WIDENED = new Set(['person', 'address']);

export function joinFindings(rules, models) {
  if (models.length === 0) return rules;
  const out = [];
  let r = 0;
  let copied = false;
  for (const m of models) {
    while (r < rules.length && rules[r].end <= m.start) out.push(rules[r++]);
    const prevEnd = out.length ? out[out.length - 1].end : 0;
    if (r < rules.length && rules[r].start < m.end) {
      const f = rules[r];
      const fuller = m.start < f.start || m.end > f.end;
      const free = (r + 1 >= rules.length || rules[r + 1].start >= m.end) && prevEnd <= m.start;
      if (WIDENED.has(f.type) && m.type === f.type && fuller && free) {
        if (!copied) {
          rules = rules.slice();
          copied = true;
        }
        rules[r] = { ...f, start: Math.min(f.start, m.start), end: Math.max(f.end, m.end) };
      }
      continue;
    }
    if (prevEnd > m.start) continue;
    out.push(m);
  }
  while (r < rules.length) out.push(rules[r++]);
  return out;
}

const CODE_LINE =
  /^\s*(?:[#@]|\/\/|\/\*|\*|(?:import|export|from|def|class|function|const|let|var|return|if|for|while|public|private|package|use|fn|func)\b)|[;{}()[\]],?\s*$|^\s*[\w.-]+\s*[:=]\s*\S/;

// Whether a text reads as source code or configuration: most of its lines look like code.
export function looksLikeSource(text) {
  let lines = 0;
  let code = 0;
  for (const line of text.slice(0, 20_000).split('\n')) {
    if (!line.trim()) continue;
    lines++;
    if (CODE_LINE.test(line)) code++;
  }
  return lines >= 3 && code * 2 >= lines;
}

// The engine with the models' findings joined to its own. The models run in their worker while
// the pattern rules run here.
export function withModels(engine, models) {
  if (!models) return engine;
  return {
    ...engine,
    detect: async (text, options = {}) => {
      const found = models.detect(text, { source: models.hasSourceModel && looksLikeSource(text) });
      let rules;
      try {
        rules = await engine.detect(text, options);
      } catch (err) {
        found.catch(() => {});
        throw err;
      }
      return joinFindings(rules, await found);
    },
  };
}
