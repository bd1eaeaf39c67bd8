// @ts-check
// int64 model inputs without a BigInt per element: the values are small and never negative, so
// writing the low half of each little-endian element through an Int32Array view is enough.
export function int64s(length) {
  const big = new BigInt64Array(length);
  return { big, low: new Int32Array(big.buffer) };
}
