// @ts-check
import { createInflate, crc32 } from 'node:zlib';
import { errors } from '../errors.js';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
// Samples per pixel of each colour type: grey, RGB, palette, grey and alpha, RGBA.
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };
const CHUNK = 256 * 1024;
// Where each of the seven interlaced passes starts and how far apart its pixels lie: x, y, dx, dy.
const ADAM7 = [
  [0, 0, 8, 8],
  [4, 0, 8, 8],
  [0, 4, 4, 8],
  [2, 0, 4, 4],
  [0, 2, 2, 4],
  [1, 0, 2, 2],
  [0, 1, 1, 2],
];
const WHOLE = [[0, 0, 1, 1]];

// A PNG read in full by this module, never by a native library: a file cut short or damaged
// anywhere fails here with an error, instead of taking the process down in a decoder that trusts
// its input. Every colour type, depth and filter is read, interlaced or not; a colour profile or
// gamma of the file's own is not applied (what is read is its text, not its tones). Pixels come
// composited on white, as grey (one byte a pixel, after a PGM header) or as RGBA (alpha 255).
// The rows are inflated off this thread and turned to pixels as they come, so the recognizers
// that this thread is starting meanwhile get their answers. The caller has checked the size in
// the header against the limits.
export async function decodePng(bytes, { rgba }) {
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  if (b.length < 8 || !b.subarray(0, 8).equals(SIGNATURE)) throw errors.imageUndecodable();
  let head = null;
  let palette = null;
  let transparent = null;
  const idat = [];
  for (let i = 8; i + 12 <= b.length;) {
    const length = b.readUInt32BE(i);
    const name = b.toString('latin1', i + 4, i + 8);
    if (length > b.length - i - 12) break;
    const data = b.subarray(i + 8, i + 8 + length);
    // A critical chunk (upper-case first letter) must be whole; damage elsewhere is read past.
    const critical = name.charCodeAt(0) < 0x61;
    if (critical && crc32(b.subarray(i + 4, i + 8 + length)) !== b.readUInt32BE(i + 8 + length)) break;
    i += 12 + length;
    if (name === 'IHDR' && length === 13 && !head) {
      if (data[10] !== 0 || data[11] !== 0 || data[12] > 1) throw errors.imageUndecodable();
      head = {
        width: data.readUInt32BE(0),
        height: data.readUInt32BE(4),
        depth: data[8],
        type: data[9],
        interlaced: data[12] === 1,
      };
    } else if (name === 'PLTE') palette = data;
    else if (name === 'tRNS') transparent = data;
    else if (name === 'IDAT') idat.push(data);
    else if (name === 'IEND') break;
  }
  if (!head || idat.length === 0) throw errors.imageUndecodable();
  const { width, height, depth, type } = head;
  const channels = CHANNELS[type];
  const depthOk =
    type === 0 ? [1, 2, 4, 8, 16].includes(depth) : type === 3 ? [1, 2, 4, 8].includes(depth) : [8, 16].includes(depth);
  if (!channels || !depthOk || width < 1 || height < 1 || (type === 3 && !palette)) throw errors.imageUndecodable();
  const bpp = Math.max(1, (channels * depth) >> 3);
  const size = rgba ? 4 : 1;
  const header = rgba ? '' : `P5\n${width} ${height}\n255\n`;
  const start = header.length;
  const pixels = new Uint8Array(start + width * height * size);
  pixels.set(Buffer.from(header, 'latin1'));
  const write = writer(type, depth, palette, transparent, rgba);
  // The passes that hold pixels, each with its own rows and filters.
  const passes = (head.interlaced ? ADAM7 : WHOLE)
    .map(([x0, y0, dx, dy]) => ({
      x0,
      y0,
      dx,
      dy,
      w: Math.ceil((width - x0) / dx),
      h: Math.ceil((height - y0) / dy),
    }))
    .filter((p) => p.w > 0 && p.h > 0);
  const widest = Math.ceil((width * channels * depth) / 8) + 1;
  const buffers = [new Uint8Array(widest), new Uint8Array(widest)];
  let pass = 0;
  let stride = 0;
  let row;
  let above;
  const begin = () => {
    const p = passes[pass];
    stride = Math.ceil((p.w * channels * depth) / 8) + 1;
    row = buffers[0].subarray(0, stride);
    above = buffers[1].subarray(0, stride).fill(0);
  };
  begin();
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
    inflater.on('end', () => stop(pass === passes.length));
    inflater.on('data', (chunk) => {
      for (let at = 0; at < chunk.length && pass < passes.length;) {
        const take = Math.min(stride - filled, chunk.length - at);
        row.set(chunk.subarray(at, at + take), filled);
        filled += take;
        at += take;
        if (filled < stride) break;
        if (!unfilter(row, above, bpp)) return stop(false);
        const p = passes[pass];
        const base = start + ((p.y0 + y * p.dy) * width + p.x0) * size;
        write(row, p.w, pixels, base, p.dx * size);
        [row, above] = [above, row];
        filled = 0;
        if (++y === p.h) {
          y = 0;
          if (++pass < passes.length) begin();
        }
      }
      if (pass === passes.length) stop(true);
    });
    inflater.end(Buffer.concat(idat));
  });
  if (!read) throw errors.imageUndecodable();
  return { width, height, pixels };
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
      for (let x = 1; x <= bpp && x < n; x++) row[x] = (row[x] + (above[x] >> 1)) & 255;
      for (let x = 1 + bpp; x < n; x++) row[x] = (row[x] + ((row[x - bpp] + above[x]) >> 1)) & 255;
      return true;
    case 4:
      for (let x = 1; x <= bpp && x < n; x++) row[x] = (row[x] + above[x]) & 255;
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

// Writes one unfiltered row of `count` pixels (from byte 1 of `raw`) into `out` from `o`, `step`
// bytes apart: grey, or RGBA on white.
function writer(type, depth, palette, transparent, rgba) {
  const fast = depth === 8 && !transparent ? fastWriter(type, rgba) : null;
  if (fast) return fast;
  const colour = new Int32Array(4);
  const read = sampleReader(type, depth, palette, transparent, colour);
  if (rgba) {
    return (raw, count, out, o, step) => {
      for (let x = 0; x < count; x++, o += step) {
        read(raw, x);
        const a = colour[3];
        out[o] = a === 255 ? colour[0] : onWhite(colour[0], a);
        out[o + 1] = a === 255 ? colour[1] : onWhite(colour[1], a);
        out[o + 2] = a === 255 ? colour[2] : onWhite(colour[2], a);
        out[o + 3] = 255;
      }
    };
  }
  return (raw, count, out, o, step) => {
    for (let x = 0; x < count; x++, o += step) {
      read(raw, x);
      const a = colour[3];
      out[o] =
        a === 255
          ? luma(colour[0], colour[1], colour[2])
          : luma(onWhite(colour[0], a), onWhite(colour[1], a), onWhite(colour[2], a));
    }
  };
}

// The common scans, 8-bit grey, RGB and RGBA without a clear colour, written in one loop each.
function fastWriter(type, rgba) {
  const ink = (v, a) => (a === 255 ? v : onWhite(v, a));
  if (type === 0)
    return rgba
      ? (raw, count, out, o, step) => {
          for (let x = 0; x < count; x++, o += step) {
            const g = raw[1 + x];
            out[o] = out[o + 1] = out[o + 2] = g;
            out[o + 3] = 255;
          }
        }
      : (raw, count, out, o, step) => {
          for (let x = 0; x < count; x++, o += step) out[o] = raw[1 + x];
        };
  if (type === 2 || type === 6) {
    const n = type === 2 ? 3 : 4;
    return rgba
      ? (raw, count, out, o, step) => {
          for (let x = 0, i = 1; x < count; x++, o += step, i += n) {
            const a = n === 4 ? raw[i + 3] : 255;
            out[o] = ink(raw[i], a);
            out[o + 1] = ink(raw[i + 1], a);
            out[o + 2] = ink(raw[i + 2], a);
            out[o + 3] = 255;
          }
        }
      : (raw, count, out, o, step) => {
          for (let x = 0, i = 1; x < count; x++, o += step, i += n) {
            const a = n === 4 ? raw[i + 3] : 255;
            out[o] =
              a === 255
                ? luma(raw[i], raw[i + 1], raw[i + 2])
                : luma(onWhite(raw[i], a), onWhite(raw[i + 1], a), onWhite(raw[i + 2], a));
          }
        };
  }
  return null;
}

// Reads pixel `x` of an unfiltered row into `colour` as 8-bit red, green, blue and alpha.
function sampleReader(type, depth, palette, transparent, colour) {
  const max = (1 << Math.min(depth, 8)) - 1;
  // One sample of `depth` bits, the `i`th of the row; 16-bit samples whole.
  const sample =
    depth === 16
      ? (raw, i) => (raw[1 + 2 * i] << 8) | raw[2 + 2 * i]
      : depth === 8
        ? (raw, i) => raw[1 + i]
        : (raw, i) => (raw[1 + Math.floor((i * depth) / 8)] >> (8 - depth - ((i * depth) % 8))) & max;
  // A 16-bit sample is read by its top byte, as the usual decoders read it.
  const eight = depth === 16 ? (v) => v >> 8 : depth === 8 ? (v) => v : (v) => Math.round((v * 255) / max);
  const set = (r, g, b, a) => {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
  };
  if (type === 3) {
    const lut = new Int32Array(256 * 4).fill(255);
    for (let i = 0; i * 3 + 2 < palette.length && i < 256; i++) {
      lut.set([palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]], i * 4);
      lut[i * 4 + 3] = transparent && i < transparent.length ? transparent[i] : 255;
    }
    return (raw, x) => {
      const v = sample(raw, x) * 4;
      set(lut[v], lut[v + 1], lut[v + 2], lut[v + 3]);
    };
  }
  if (type === 0) {
    const clear = transparent && transparent.length >= 2 ? transparent.readUInt16BE(0) : -1;
    return (raw, x) => {
      const v = sample(raw, x);
      const g = eight(v);
      set(g, g, g, v === clear ? 0 : 255);
    };
  }
  if (type === 4) {
    return (raw, x) => {
      const g = eight(sample(raw, 2 * x));
      set(g, g, g, eight(sample(raw, 2 * x + 1)));
    };
  }
  if (type === 2) {
    const clear = transparent && transparent.length >= 6 ? transparent : null;
    const [cr, cg, cb] = clear ? [clear.readUInt16BE(0), clear.readUInt16BE(2), clear.readUInt16BE(4)] : [-1, -1, -1];
    return (raw, x) => {
      const r = sample(raw, 3 * x);
      const g = sample(raw, 3 * x + 1);
      const b = sample(raw, 3 * x + 2);
      set(eight(r), eight(g), eight(b), r === cr && g === cg && b === cb ? 0 : 255);
    };
  }
  return (raw, x) => {
    set(
      eight(sample(raw, 4 * x)),
      eight(sample(raw, 4 * x + 1)),
      eight(sample(raw, 4 * x + 2)),
      eight(sample(raw, 4 * x + 3)),
    );
  };
}
