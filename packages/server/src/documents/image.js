// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { decodePng } from './png.js';

// Width and height from the file's header, read before anything is decoded, so that an image
// of a billion pixels is refused at the cost of reading a few bytes.
export function imageSize(bytes) {
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  if (b.length >= 24 && b.readUInt32BE(0) === 0x89504e47)
    return b.toString('latin1', 12, 16) !== 'IHDR' ? null : { width: b.readUInt32BE(16), height: b.readUInt32BE(20) };
  if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) return jpegSize(b);
  if (b.length >= 30 && b.toString('latin1', 0, 4) === 'RIFF' && b.toString('latin1', 8, 12) === 'WEBP')
    return webpSize(b);
  return null;
}

function jpegSize(b) {
  let i = 2;
  while (i + 9 < b.length) {
    if (b[i] !== 0xff) return null;
    const marker = b[i + 1];
    if (marker === 0xff) {
      i++;
      continue;
    }
    const length = b.readUInt16BE(i + 2);
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) return { width: b.readUInt16BE(i + 7), height: b.readUInt16BE(i + 5) };
    i += 2 + length;
  }
  return null;
}

function webpSize(b) {
  const chunk = b.toString('latin1', 12, 16);
  if (chunk === 'VP8 ') return { width: b.readUInt16LE(26) & 0x3fff, height: b.readUInt16LE(28) & 0x3fff };
  if (chunk === 'VP8L') {
    const bits = b.readUInt32LE(21);
    return { width: (bits & 0x3fff) + 1, height: ((bits >> 14) & 0x3fff) + 1 };
  }
  if (chunk === 'VP8X') return { width: b.readUIntLE(24, 3) + 1, height: b.readUIntLE(27, 3) + 1 };
  return null;
}

// An image whose header gives a size within the limits; anything else is refused.
function checkSize(bytes) {
  const size = imageSize(bytes);
  if (!size || size.width < 1 || size.height < 1) throw errors.imageUndecodable();
  if (size.width * size.height > LIMITS.pixels) {
    throw errors.imageTooLarge(Math.round((size.width * size.height) / 1e6), Math.round(LIMITS.pixels / 1e6));
  }
}

// The image's pixels, composited on white: grey (a PGM image) or RGBA. Every format is decoded
// here, in this process's own code, and never by the graphics library: its decoders trust their
// input, and a file cut short or damaged took the whole service down with them (or hung it). A
// file that cannot be read fails with a clear error instead.
async function decodePixels(bytes, { rgba }) {
  checkSize(bytes);
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  if (b[0] === 0x89) return decodePng(bytes, { rgba });
  let image;
  try {
    if (b[0] === 0xff) {
      const { decode } = await import('jpeg-js');
      const maxResolutionInMP = LIMITS.pixels / 1e6;
      // RGBA and the decoder's own planes, with room to spare.
      image = decode(b, { formatAsRGBA: true, maxResolutionInMP, maxMemoryUsageInMB: maxResolutionInMP * 16 });
    } else {
      image = (await webp()).decode(b);
    }
  } catch {
    throw errors.imageUndecodable();
  }
  const { width, height, data } = image;
  if (!width || !height || data.length !== width * height * 4) throw errors.imageUndecodable();
  return rgba ? { width, height, pixels: onWhite(data) } : { width, height, pixels: greyOf(width, height, data) };
}

// The WebP decoder is the format's reference library built to WebAssembly: whatever it is given,
// the worst it can do is fail inside its own memory.
let webpDecoder = null;
async function webp() {
  webpDecoder ??= await import('@cwasm/webp');
  return webpDecoder.default ?? webpDecoder;
}

// RGBA pixels seen through their alpha on white, in place; alpha becomes 255.
function onWhite(data) {
  const out = new Uint8ClampedArray(data.buffer, data.byteOffset, data.length);
  for (let i = 0; i < out.length; i += 4) {
    const a = out[i + 3];
    if (a === 255) continue;
    for (let c = i; c < i + 3; c++) out[c] = Math.round((out[c] * a + 255 * (255 - a)) / 255);
    out[i + 3] = 255;
  }
  return out;
}

// RGBA pixels on white in grey, as a PGM image.
function greyOf(width, height, data) {
  const head = Buffer.from(`P5\n${width} ${height}\n255\n`, 'latin1');
  const out = new Uint8Array(head.length + width * height);
  out.set(head);
  const rgba = onWhite(data);
  for (let i = 0, o = head.length; i < rgba.length; i += 4, o++)
    out[o] = (rgba[i] * 77 + rgba[i + 1] * 150 + rgba[i + 2] * 29) >> 8;
  return out;
}

// The image on a canvas of its own size, for painting: its pixels are decoded here and only then
// handed to the graphics library.
export async function decodeImage(bytes) {
  const { width, height, pixels } = await decodePixels(bytes, { rgba: true });
  const { createCanvas, ImageData } = await import('@napi-rs/canvas');
  const canvas = createCanvas(width, height);
  const data = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
  canvas.getContext('2d').putImageData(new ImageData(data, width, height), 0, 0);
  return canvas;
}

// The canvas's pixels in grey, as a PGM image: what the recognizer reads, made in one pass over
// the pixels instead of a PNG that it would decode again.
export function greyImage(canvas) {
  const { width, height } = canvas;
  const head = Buffer.from(`P5\n${width} ${height}\n255\n`, 'latin1');
  const out = new Uint8Array(head.length + width * height);
  out.set(head);
  let rgba = canvas.data();
  if (rgba.byteOffset % 4 !== 0) rgba = Uint8Array.from(rgba);
  const px = new Uint32Array(rgba.buffer, rgba.byteOffset, width * height);
  // RGBA read as little-endian words: red in the low byte. Luma weights of BT.601 in 256ths.
  for (let i = 0, o = head.length; i < px.length; i++, o++) {
    const v = px[i];
    out[o] = ((v & 0xff) * 77 + ((v >>> 8) & 0xff) * 150 + ((v >>> 16) & 0xff) * 29) >> 8;
  }
  return out;
}

// An image's pixels in grey (PGM), as the recognizer reads them.
export async function greyPage(bytes) {
  return (await decodePixels(bytes, { rgba: false })).pixels;
}

export function greyAndFree(canvas) {
  const grey = greyImage(canvas);
  canvas.width = canvas.height = 1;
  return grey;
}

// The canvas's pixels, encoded; the canvas is emptied at once, so its memory goes back now and
// not whenever the collector comes by: pages' worth of pixels piling up would each leave a
// share of the native heap that is never handed back.
export function encodeAndFree(canvas, format, quality) {
  const bytes = canvas.encodeSync(format, quality);
  canvas.width = canvas.height = 1;
  return bytes;
}
