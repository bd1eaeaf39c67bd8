// @ts-check
// `work` over every item, at most `limit` at once; the results in the items' order. The first
// failure ends it: items not yet started are left alone.
export async function inTurn(items, limit, work) {
  const results = new Array(items.length);
  let next = 0;
  let failed = null;
  const lane = async () => {
    while (next < items.length && !failed) {
      const i = next++;
      try {
        results[i] = await work(items[i], i);
      } catch (err) {
        failed ??= err;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
  if (failed) throw failed;
  return results;
}
