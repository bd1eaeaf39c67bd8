// Just enough of the ONNX protobuf encoding to write small test graphs: nodes, attributes,
// initializers and typed inputs and outputs. Field numbers follow onnx.proto.

const FLOAT = 1;
const INT64 = 7;
export const DTYPE = { float: FLOAT, int64: INT64 };

function varint(n) {
  const out = [];
  let v = BigInt.asUintN(64, BigInt(n));
  do {
    let byte = Number(v & 0x7fn);
    v >>= 7n;
    if (v) byte |= 0x80;
    out.push(byte);
  } while (v);
  return Buffer.from(out);
}

const key = (field, wire) => varint((field << 3) | wire);
const int = (field, n) => Buffer.concat([key(field, 0), varint(n)]);
const bytes = (field, buf) => Buffer.concat([key(field, 2), varint(buf.length), buf]);
const str = (field, s) => bytes(field, Buffer.from(s, 'utf8'));
const f32 = (field, x) => {
  const b = Buffer.alloc(4);
  b.writeFloatLE(x);
  return Buffer.concat([key(field, 5), b]);
};

// A tensor from a flat array: floats go in as raw little-endian data, int64 likewise. With
// `external` ({ location, offset }) the data is returned apart, for a side file, as large models
// keep their weights.
export function tensor(name, dtype, dims, values, external = null) {
  const raw = Buffer.alloc(values.length * (dtype === INT64 ? 8 : 4));
  values.forEach((v, i) => (dtype === INT64 ? raw.writeBigInt64LE(BigInt(v), i * 8) : raw.writeFloatLE(v, i * 4)));
  const head = [...dims.map((d) => int(1, d)), int(2, dtype), str(8, name)];
  if (!external) return Buffer.concat([...head, bytes(9, raw)]);
  const entry = (k, v) => bytes(13, Buffer.concat([str(1, k), str(2, String(v))]));
  const proto = Buffer.concat([
    ...head,
    entry('location', external.location),
    entry('offset', external.offset ?? 0),
    entry('length', raw.length),
    int(14, 1),
  ]);
  return Object.assign(proto, { externalData: raw });
}

// Attribute values: a number with a fraction is a float, an integer an int, an array of
// integers ints, a Buffer a tensor.
function attribute(name, value) {
  if (Buffer.isBuffer(value)) return Buffer.concat([str(1, name), bytes(5, value), int(20, 4)]);
  if (Array.isArray(value)) return Buffer.concat([str(1, name), ...value.map((v) => int(8, v)), int(20, 7)]);
  if (Number.isInteger(value)) return Buffer.concat([str(1, name), int(3, value), int(20, 2)]);
  return Buffer.concat([str(1, name), f32(2, value), int(20, 1)]);
}

export function node(op, inputs, outputs, attrs = {}) {
  return Buffer.concat([
    ...inputs.map((i) => str(1, i)),
    ...outputs.map((o) => str(2, o)),
    str(3, `${op}_${outputs[0]}`),
    str(4, op),
    ...Object.entries(attrs).map(([k, v]) => bytes(5, attribute(k, v))),
  ]);
}

// dims: numbers are fixed sizes, strings symbolic ones.
export function valueInfo(name, dtype, dims) {
  const shape = Buffer.concat(dims.map((d) => bytes(1, typeof d === 'number' ? int(1, d) : str(2, d))));
  const tensorType = Buffer.concat([int(1, dtype), bytes(2, shape)]);
  return Buffer.concat([str(1, name), bytes(2, bytes(1, tensorType))]);
}

export function model({ nodes, initializers = [], inputs, outputs, opset = 17 }) {
  const graph = Buffer.concat([
    ...nodes.map((n) => bytes(1, n)),
    str(2, 'test-graph'),
    ...initializers.map((t) => bytes(5, t)),
    ...inputs.map((v) => bytes(11, v)),
    ...outputs.map((v) => bytes(12, v)),
  ]);
  return Buffer.concat([int(1, 8), str(2, 'oskra-tests'), bytes(7, graph), bytes(8, int(2, opset))]);
}
