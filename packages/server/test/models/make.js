// Small stand-ins for the real models, with the same files, inputs and outputs, and weights
// chosen so that known words come out as known labels: "Zorvan", "Marta Vidal Roca" and
// "Jordi Puig Serra" are people, "Acme Corp" an organisation, "Barcelona" a place.
//
//   node test/models/make.js <dir>     writes <dir>/lite, <dir>/models/... (the data-folder layout)
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { SPAN_LABELS } from '../../src/models/labels.js';
import { DTYPE, model, node, tensor, valueInfo } from './onnx-writer.js';

const NER_LABELS = ['O', 'B-DATE', 'I-DATE', 'B-PER', 'I-PER', 'B-ORG', 'I-ORG', 'B-LOC', 'I-LOC'];
const FIRST_NAMES = ['Marta', 'Jordi', 'Zor', 'Lucia'];
const SURNAMES = ['Vidal', 'Roca', 'Puig', 'Serra', 'Garcia', 'Lopez'];
const PLAIN = [
  'Ms',
  'Mr',
  'signed',
  'with',
  'the',
  'in',
  'lives',
  'contract',
  'and',
  'of',
  'met',
  'at',
  'on',
  'is',
  'a',
  'from',
  'wrote',
  'author',
  'name',
  'Hello',
  'NIF',
];

function write(path, data) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, data);
}

const json = (v) => JSON.stringify(v, null, 1);

// ------------------------------------------------------------ BERT-style token classifier

function wordPieceTokenizer(words) {
  const vocab = { '[PAD]': 0, '[UNK]': 1, '[CLS]': 2, '[SEP]': 3 };
  for (const w of words) vocab[w] ??= Object.keys(vocab).length;
  const specials = ['[PAD]', '[UNK]', '[CLS]', '[SEP]'].map((content) => ({
    id: vocab[content],
    content,
    special: true,
  }));
  return {
    version: '1.0',
    added_tokens: specials,
    normalizer: {
      type: 'BertNormalizer',
      clean_text: true,
      handle_chinese_chars: true,
      strip_accents: null,
      lowercase: false,
    },
    pre_tokenizer: { type: 'BertPreTokenizer' },
    post_processor: {
      type: 'TemplateProcessing',
      single: [
        { SpecialToken: { id: '[CLS]', type_id: 0 } },
        { Sequence: { id: 'A', type_id: 0 } },
        { SpecialToken: { id: '[SEP]', type_id: 0 } },
      ],
    },
    model: {
      type: 'WordPiece',
      unk_token: '[UNK]',
      continuing_subword_prefix: '##',
      max_input_chars_per_word: 100,
      vocab,
    },
  };
}

// By id, not by key order: a key such as "2024" would be listed first.
function classesById(tok, classOf) {
  const byId = [];
  for (const [word, id] of Object.entries(tok.model.vocab)) byId[id] = classOf(word);
  return byId;
}

// logits = table[input_ids]: each vocabulary entry votes for one class.
function classifierGraph(vocabSize, classes, classOf, external = null) {
  const table = new Array(vocabSize * classes).fill(0);
  for (let id = 0; id < vocabSize; id++) table[id * classes + (classOf(id) ?? 0)] = 8;
  const weights = tensor('table', DTYPE.float, [vocabSize, classes], table, external);
  const ids = ['input_ids', 'attention_mask', 'token_type_ids'].map((n) =>
    valueInfo(n, DTYPE.int64, ['batch', 'sequence']),
  );
  const graph = model({
    nodes: [node('Gather', ['table', 'input_ids'], ['logits'], { axis: 0 })],
    initializers: [weights],
    inputs: ids,
    outputs: [valueInfo('logits', DTYPE.float, ['batch', 'sequence', classes])],
  });
  return { graph, data: weights.externalData };
}

// The lite model's folder: tokenizer.json, config.json, onnx/model_quantized.onnx. `window`
// sets max_position_embeddings, so that tests can reach the windowing with short texts.
export function makeLiteModel(dir, { window = 512 } = {}) {
  const tok = wordPieceTokenizer([
    ...FIRST_NAMES,
    '##van',
    ...SURNAMES,
    'Acme',
    'Corp',
    'Barcelona',
    'Madrid',
    '2024',
    ...PLAIN,
    ',',
    '.',
    ':',
    '=',
  ]);
  const label = (w) =>
    FIRST_NAMES.includes(w)
      ? 'B-PER'
      : SURNAMES.includes(w) || w === '##van'
        ? 'I-PER'
        : w === 'Acme'
          ? 'B-ORG'
          : w === 'Corp'
            ? 'I-ORG'
            : ['Barcelona', 'Madrid'].includes(w)
              ? 'B-LOC'
              : w === '2024'
                ? 'B-DATE'
                : 'O';
  const byId = classesById(tok, (w) => NER_LABELS.indexOf(label(w)));
  const { graph } = classifierGraph(byId.length, NER_LABELS.length, (id) => byId[id]);
  write(join(dir, 'tokenizer.json'), json(tok));
  write(
    join(dir, 'config.json'),
    json({
      model_type: 'bert',
      max_position_embeddings: window,
      id2label: Object.fromEntries(NER_LABELS.map((l, i) => [i, l])),
    }),
  );
  write(join(dir, 'onnx/model_quantized.onnx'), graph);
}

// The source-file model: the same kind of classifier, its weights in the side file
// model_quantized.onnx_data, and labels in its own words.
export function makeSourceModel(dir) {
  const labels = ['O', 'B-private_person', 'I-private_person', 'B-secret', 'I-secret'];
  const tok = wordPieceTokenizer([
    ...FIRST_NAMES,
    '##van',
    ...SURNAMES,
    ...PLAIN,
    'const',
    'let',
    'def',
    '=',
    ';',
    '"',
    "'",
    '(',
    ')',
    ',',
    ':',
    '.',
  ]);
  const cls = (w) => (FIRST_NAMES.includes(w) ? 1 : SURNAMES.includes(w) || w === '##van' ? 2 : 0);
  const byId = classesById(tok, cls);
  const { graph, data } = classifierGraph(byId.length, labels.length, (id) => byId[id], {
    location: 'model_quantized.onnx_data',
  });
  write(join(dir, 'tokenizer.json'), json(tok));
  write(
    join(dir, 'config.json'),
    json({
      model_type: 'privacy-filter',
      max_position_embeddings: 4096,
      id2label: Object.fromEntries(labels.map((l, i) => [i, l])),
    }),
  );
  write(join(dir, 'onnx/model_quantized.onnx'), graph);
  write(join(dir, 'onnx/model_quantized.onnx_data'), data);
}

// ------------------------------------------------------------ span model

// Scores every span (word w, width k) for every label as the lowest word score inside it plus a
// little for its length, so that whole names beat their parts and a span with any other word in
// it fails. Word scores come from the first piece of each word (words_mask).
function spanGraph(vocabSize, wordScore, width) {
  const C = SPAN_LABELS.length;
  const table = [];
  for (let id = 0; id < vocabSize; id++) for (let c = 0; c < C; c++) table.push(wordScore(id, c));
  const i64 = (name, dims, v) => tensor(name, DTYPE.int64, dims, v);
  const f = (name, dims, v) => tensor(name, DTYPE.float, dims, v);
  const nodes = [
    node('Gather', ['table', 'input_ids'], ['tok'], { axis: 0 }),
    node('ReduceMax', ['text_lengths'], ['words'], { keepdims: 0 }),
    node('Add', ['words', 'one'], ['words_end']),
    node('Range', ['one', 'words_end', 'one'], ['word_no']),
    node('Unsqueeze', ['words_mask', 'axis2'], ['wm']),
    node('Equal', ['wm', 'word_no'], ['is_word']),
    node('Cast', ['is_word'], ['is_word_f'], { to: 1 }),
    node('Transpose', ['is_word_f'], ['word_of'], { perm: [0, 2, 1] }),
    node('MatMul', ['word_of', 'tok'], ['m0']),
  ];
  const inits = [
    f('table', [vocabSize, C], table),
    i64('one', [], [1]),
    i64('axis1', [1], [1]),
    i64('axis2', [1], [2]),
    i64('big', [1], [1 << 30]),
    f('floor', [], [-100]),
  ];
  const parts = [];
  for (let k = 0; k < width; k++) {
    if (k > 0) {
      inits.push(i64(`start${k}`, [1], [k]), i64(`pads${k}`, [6], [0, 0, 0, 0, k, 0]));
      nodes.push(
        node('Slice', ['m0', `start${k}`, 'big', 'axis1'], [`cut${k}`]),
        node('Pad', [`cut${k}`, `pads${k}`, 'floor'], [`shift${k}`]),
        node('Min', [`m${k - 1}`, `shift${k}`], [`m${k}`]),
      );
    }
    inits.push(f(`bonus${k}`, [], [0.5 * k]));
    nodes.push(node('Add', [`m${k}`, `bonus${k}`], [`s${k}`]), node('Unsqueeze', [`s${k}`, 'axis2'], [`u${k}`]));
    parts.push(`u${k}`);
  }
  nodes.push(node('Concat', parts, ['logits'], { axis: 2 }));
  const seq = ['batch', 'sequence'];
  return model({
    nodes,
    initializers: inits,
    inputs: [
      valueInfo('input_ids', DTYPE.int64, seq),
      valueInfo('attention_mask', DTYPE.int64, seq),
      valueInfo('words_mask', DTYPE.int64, seq),
      valueInfo('text_lengths', DTYPE.int64, ['batch', 1]),
      valueInfo('span_idx', DTYPE.int64, ['batch', 'spans', 2]),
      valueInfo('span_mask', 9, ['batch', 'spans']),
    ],
    outputs: [valueInfo('logits', DTYPE.float, ['batch', 'words', width, C])],
  });
}

export function makeSpanModel(dir, { width = 4 } = {}) {
  const vocab = [
    ['[PAD]', 0],
    ['[CLS]', 0],
    ['[SEP]', 0],
    ['[UNK]', 0],
    ['<<ENT>>', 0],
    ['<<SEP>>', 0],
    ['\u2581', -3],
  ];
  const entity = new Map();
  const add = (word, type) => {
    entity.set(vocab.length, type);
    vocab.push([`\u2581${word}`, -1]);
  };
  for (const w of [...FIRST_NAMES, ...SURNAMES]) add(w, 'person');
  vocab.push(['van', -1]);
  add('Acme', 'organization');
  add('Corp', 'organization');
  add('Barcelona', 'location');
  add('Madrid', 'location');
  for (const w of [...PLAIN, ...SPAN_LABELS.flatMap(([l]) => l.split(' '))])
    if (!vocab.some(([p]) => p === `\u2581${w}`)) vocab.push([`\u2581${w}`, -1]);
  for (const p of [',', '.', ':']) vocab.push([p, -1]);
  const types = SPAN_LABELS.map(([, t]) => t);
  const graph = spanGraph(vocab.length, (id, c) => (entity.get(id) === types[c] ? 4 : -4), width);
  const tok = {
    version: '1.0',
    added_tokens: ['[PAD]', '[CLS]', '[SEP]', '[UNK]', '<<ENT>>', '<<SEP>>'].map((content, id) => ({
      id,
      content,
      special: true,
    })),
    normalizer: {
      type: 'Sequence',
      normalizers: [
        { type: 'Precompiled', precompiled_charsmap: null },
        { type: 'Replace', pattern: { Regex: ' {2,}' }, content: ' ' },
      ],
    },
    pre_tokenizer: { type: 'Metaspace', replacement: '\u2581', prepend_scheme: 'always', split: true },
    post_processor: {
      type: 'TemplateProcessing',
      single: [
        { SpecialToken: { id: '[CLS]', type_id: 0 } },
        { Sequence: { id: 'A', type_id: 0 } },
        { SpecialToken: { id: '[SEP]', type_id: 0 } },
      ],
    },
    model: { type: 'Unigram', unk_id: 3, vocab, byte_fallback: false },
  };
  write(join(dir, 'tokenizer.json'), json(tok));
  write(
    join(dir, 'gliner_config.json'),
    json({ max_width: width, max_len: 384, ent_token: '<<ENT>>', sep_token: '<<SEP>>' }),
  );
  write(join(dir, 'onnx/model.onnx'), graph);
}

// All three in the layout the application uses: <root>/lite (the resource folder's lite
// model) and the data folder's models/.
export function makeAll(root) {
  makeLiteModel(join(root, 'lite'));
  makeSpanModel(join(root, 'models/onnx-community/gliner_multi_pii-v1'));
  makeSourceModel(join(root, 'models/openai/privacy-filter'));
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  if (!process.argv[2]) {
    process.stderr.write('usage: node make.js <dir>\n');
    process.exit(2);
  }
  makeAll(resolve(process.argv[2]));
}
