// @ts-check
import { createInflate } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
// Samples per pixel of each colour type: grey, RGB, palette, grey and alpha, RGBA.
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };
const CHUNK = 256 * 1024;

// The pixels of a PNG in grey, as a PGM image, read straight from its rows: the same grey as the
// graphics library's drawing on white gives, without a canvas of four bytes a pixel. The rows are
// inflated off this thread and turned to grey as they come, a row above kept, so the recognizers
// that this thread is starting meanwhile get their answers. Null for a PNG that the graphics library must
// read: interlaced, 16-bit samples, a colour profile or gamma of its own, or anything amiss.
// The caller has checked the size in the header against the limits.
export async function pngGrey(bytes) {
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  if (b.length < 33 || !b.subarray(0, 8).equals(SIGNATURE)) return null;
  let head = null;
  let palette = null;
  let transparent = null;
  let srgb = false;
  let ownColours = false;
  const idat = [];
  for (let i = 8; i + 12 <= b.length;) {
    const length = b.readUInt32BE(i);
    const name = b.toString('latin1', i + 4, i + 8);
    const data = b.subarray(i + 8, i + 8 + length);
    if (data.length < length) return null;
    i += 12 + length;
    if (name === 'IHDR' && length === 13) {
      head = { width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8], type: data[9] };
      if (data[10] !== 0 || data[11] !== 0 || data[12] !== 0) return null;
    } else if (name === 'PLTE') palette = data;
    else if (name === 'tRNS') transparent = data;
    else if (name === 'IDAT') idat.push(data);
    else if (name === 'sRGB') srgb = true;
    else if (name === 'iCCP' || name === 'gAMA' || name === 'cHRM') ownColours = true;
    else if (name === 'IEND') break;
  }
  if (!head || idat.length === 0 || (ownColours && !srgb)) return null;
  const { width, height, depth, type } = head;
  const channels = CHANNELS[type];
  const depthOk = type === 0 || type === 3 ? [1, 2, 4, 8].includes(depth) : depth === 8;
  if (!channels || !depthOk || width < 1 || height < 1 || (type === 3 && !palette)) return null;
  const stride = Math.ceil((width * channels * depth) / 8) + 1;
  const bpp = Math.max(1, (channels * depth) >> 3);
  const toGrey = greyOf(type, depth, width, palette, transparent);
  const header = Buffer.from(`P5\n${width} ${height}\n255\n`, 'latin1');
  const out = new Uint8Array(header.length + width * height);
  out.set(header);
  let row = new Uint8Array(stride);
  let above = new Uint8Array(stride);
  let filled = 0;
  let y = 0;
  const read = await new Promise((resolve) => {
    const inflater = createInflate({ chunkSize: CHUNK });
    const stop = (ok) => {
      inflater.removeAllListeners('data');
      inflater.destroy();
      resolve(ok);
    };
    inflater.on('error', () => stop(false));
    inflater.on('end', () => stop(y === height));
    inflater.on('data', (chunk) => {
      for (let at = 0; at < chunk.length && y < height;) {
        const take = Math.min(stride - filled, chunk.length - at);
        row.set(chunk.subarray(at, at + take), filled);
        filled += take;
        at += take;
        if (filled < stride) break;
        if (!unfilter(row, above, bpp)) return stop(false);
        toGrey(row, 1, out, header.length + y * width);
        [row, above] = [above, row];
        filled = 0;
        y++;
      }
      if (y === height) stop(true);
    });
    inflater.end(Buffer.concat(idat));
  });
  return read ? out : null;
}

// Undoes a row's filter (its first byte) in place, from the row above, already undone.
function unfilter(row, above, bpp) {
  const n = row.length;
  switch (row[0]) {
    case 0:
      return true;
    case 1:
      for (let x = 1 + bpp; x < n; x++) row[x] = (row[x] + row[x - bpp]) & 255;
      return true;
    case 2:
      for (let x = 1; x < n; x++) row[x] = (row[x] + above[x]) & 255;
      return true;
    case 3:
      for (let x = 1; x <= bpp; x++) row[x] = (row[x] + (above[x] >> 1)) & 255;
      for (let x = 1 + bpp; x < n; x++) row[x] = (row[x] + ((row[x - bpp] + above[x]) >> 1)) & 255;
      return true;
    case 4:
      for (let x = 1; x <= bpp; x++) row[x] = (row[x] + above[x]) & 255;
      for (let x = 1 + bpp; x < n; x++) {
        const a = row[x - bpp];
        const b = above[x];
        const c = above[x - bpp];
        const pa = Math.abs(b - c);
        const pb = Math.abs(a - c);
        const pc = Math.abs(a + b - 2 * c);
        row[x] = (row[x] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 255;
      }
      return true;
    default:
      return false;
  }
}

// BT.601 luma in 256ths, as for a canvas's pixels.
const luma = (r, g, b) => (r * 77 + g * 150 + b * 29) >> 8;
// A sample seen through its alpha on white paper.
const onWhite = (v, a) => Math.round((v * a + 255 * (255 - a)) / 255);

// Turns one unfiltered row into grey pixels.
function greyOf(type, depth, width, palette, transparent) {
  if (type === 3) {
    const lut = new Uint8Array(256).fill(255);
    for (let i = 0; i * 3 + 2 < palette.length; i++) {
      const a = transparent && i < transparent.length ? transparent[i] : 255;
      lut[i] = luma(onWhite(palette[i * 3], a), onWhite(palette[i * 3 + 1], a), onWhite(palette[i * 3 + 2], a));
    }
    return packed(depth, width, (v) => lut[v]);
  }
  if (type === 0) {
    const max = (1 << depth) - 1;
    const clear = transparent && transparent.length >= 2 ? transparent.readUInt16BE(0) : -1;
    const lut = new Uint8Array(max + 1);
    for (let v = 0; v <= max; v++) lut[v] = v === clear ? 255 : Math.round((v * 255) / max);
    return packed(depth, width, (v) => lut[v]);
  }
  if (type === 2) {
    const clear = transparent && transparent.length >= 6 ? transparent : null;
    return (raw, s, out, o) => {
      for (let x = 0, i = s; x < width; x++, i += 3) {
        const r = raw[i];
        const g = raw[i + 1];
        const bl = raw[i + 2];
        const hidden = clear && r === clear[1] && g === clear[3] && bl === clear[5];
        out[o + x] = hidden ? 255 : luma(r, g, bl);
      }
    };
  }
  if (type === 4) {
    return (raw, s, out, o) => {
      for (let x = 0, i = s; x < width; x++, i += 2) out[o + x] = onWhite(raw[i], raw[i + 1]);
    };
  }
  return (raw, s, out, o) => {
    for (let x = 0, i = s; x < width; x++, i += 4) {
      const a = raw[i + 3];
      out[o + x] =
        a === 255
          ? luma(raw[i], raw[i + 1], raw[i + 2])
          : luma(onWhite(raw[i], a), onWhite(raw[i + 1], a), onWhite(raw[i + 2], a));
    }
  };
}

// Rows of samples of `depth` bits, each mapped to grey by `grey`.
function packed(depth, width, grey) {
  if (depth === 8)
    return (raw, s, out, o) => {
      for (let x = 0; x < width; x++) out[o + x] = grey(raw[s + x]);
    };
  const perByte = 8 / depth;
  const mask = (1 << depth) - 1;
  return (raw, s, out, o) => {
    for (let x = 0; x < width; x++) {
      const shift = 8 - depth * ((x % perByte) + 1);
      out[o + x] = grey((raw[s + Math.floor(x / perByte)] >> shift) & mask);
    }
  };
}
