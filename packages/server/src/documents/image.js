// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { pngGrey } from './png.js';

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

// The image drawn on a canvas of its own size. The graphics library loads with the first image
// drawn: a PNG read for OCR alone never needs it.
export async function decodeImage(bytes) {
  checkSize(bytes);
  const { createCanvas, loadImage } = await import('@napi-rs/canvas');
  let image;
  try {
    image = await loadImage(Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length));
  } catch {
    throw errors.imageUndecodable();
  }
  if (!image.width || !image.height) throw errors.imageUndecodable();
  const canvas = createCanvas(image.width, image.height);
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(image, 0, 0);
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

// An image's pixels in grey (PGM), as the recognizer reads them: a PNG straight from its rows
// where it can be, anything else drawn on a canvas first.
export async function greyPage(bytes) {
  checkSize(bytes);
  return (await pngGrey(bytes)) ?? greyAndFree(await decodeImage(bytes));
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
