// One HTTP/1.1 GET, over TCP or TLS, whose body is read straight into a few large buffers that
// are used again and again. Node's own client hands every 64 KiB of a body over in a newly
// allocated buffer; for a model of a gigabyte or more, those allocations (and the page faults and
// collections that come with them) cost more than the hashing and the writing together. Here the
// socket reads into the free end of the current buffer; the body's framing is taken out in place,
// so a buffer holds nothing but body bytes, and a full one goes to the caller in one piece (one
// hash update, one write). While the caller holds `slots` of them, the socket stops reading.
//
// The socket is never handed a buffer the caller holds: a TLS socket goes on delivering what it
// has already decrypted for a while after it was asked to stop, and those bytes land in the
// buffer it was last given. So that one is always a free buffer, a new one if none is free.
//
// Redirects, and what an error means to the user, are the caller's (fetch-lib.mjs). Errors carry
// a `code`: a system one (ECONNREFUSED, ECONNRESET, a TLS one…), or one of these:
//   EIDLE       nothing arrived for the idle time
//   EMALFORMED  a reply head or a chunk of the body that is not HTTP
//   ECUT        the connection ended before the end of the body
//   ETOOLARGE   the body is longer than the caller's limit
import { isIP, connect as tcpConnect } from 'node:net';
import { connect as tlsConnect } from 'node:tls';

const SLOT = 256 << 10;
const SLOTS = 8;
const HEAD_LIMIT = 64 << 10;
const LINE_LIMIT = 4096;

const failure = (code, message) => Object.assign(new Error(message), { code });

// How the end of the body is known.
const LENGTH = 0;
const CHUNKED = 1;
const CLOSE = 2;
// Where the chunked decoder is.
const SIZE = 0;
const DATA = 1;
const DATA_END = 2;
const TRAILER = 3;

function parseHead(text) {
  const lines = text.split('\r\n');
  const m = /^HTTP\/1\.[01] (\d{3})(?: .*)?$/.exec(lines[0]);
  if (!m) return null;
  const headers = {};
  for (let i = 1; i < lines.length; i++) {
    const colon = lines[i].indexOf(':');
    if (colon <= 0 || /\s/.test(lines[i].slice(0, colon))) return null;
    const name = lines[i].slice(0, colon).toLowerCase();
    const value = lines[i].slice(colon + 1).trim();
    headers[name] = name in headers ? `${headers[name]}, ${value}` : value;
  }
  return { status: Number(m[1]), headers };
}

// How the body of a reply to a GET ends: a length, chunks, or the end of the connection.
function framing(status, headers) {
  if ((status >= 100 && status < 200) || status === 204 || status === 304) return { mode: LENGTH, length: 0 };
  const te = headers['transfer-encoding'];
  if (te !== undefined) return { mode: /(^|,)\s*chunked\s*$/i.test(te) ? CHUNKED : CLOSE };
  const cl = headers['content-length'];
  if (cl === undefined) return { mode: CLOSE };
  const values = new Set(cl.split(',').map((v) => v.trim()));
  const [only] = values;
  if (values.size !== 1 || !/^\d{1,15}$/.test(only)) return null;
  return { mode: LENGTH, length: Number(only) };
}

// Sends GET `url` (a URL object) with `headers`, and resolves with the reply once its head has
// arrived: { status, headers (names in lower case), receive(options), close() }. Nothing more is
// read until `receive` is called; `close` drops the connection with the body unread.
//
// receive({ limit, onBytes, onSlot }) reads the body: `onBytes(n)` as body bytes arrive, with the
// count so far (before they are handed over), `onSlot(bytes)` with each filled buffer in order
// (it may return a promise: the buffer is not written to again until it settles, and a rejection
// ends the reading with its error). Resolves with the body's length once it is complete and every
// buffer has settled; on a failure, rejects once those handed over so far have settled, so
// whatever arrived before a cut has been handed over. `slot` and `slots` size the buffers and how
// many the caller may hold;
// `ca`, the certificates to trust instead of the system's (a test's own).
export function get(url, headers, { idleMs, slot: size = SLOT, slots = SLOTS, ca }) {
  const tls = url.protocol === 'https:';
  const host = url.hostname.replace(/^\[(.*)\]$/, '$1');
  // A buffer with less room than this goes to the caller rather than taking one more small read.
  const minRead = Math.min(128 << 10, size >> 2);
  const free = [];
  let cur = Buffer.allocUnsafe(size); // the buffer being filled; never one the caller holds
  let fill = 0; // body bytes at its start (before `receive`: the raw bytes read so far)
  let readAt = 0; // where in it the socket reads next
  let body = 0;
  let head = null;
  let frame = null;
  let left = 0; // body bytes still to come for a length; data bytes of the current chunk
  let chunk = SIZE;
  let line = '';
  let limit = Infinity;
  let sink = null; // the caller's receive options, once it has asked for the body
  let paused = false; // reading stopped until the caller asks for the body or frees a buffer
  let complete = false;
  let err = null;
  let held = 0; // buffers the caller holds
  let finish = null; // { resolve, reject } of `receive`, until it has ended

  return new Promise((resolveHead, rejectHead) => {
    const settle = () => {
      if (!finish || held || !(complete || err)) return;
      const { resolve, reject } = finish;
      finish = null;
      if (err) reject(err);
      else resolve(body);
    };
    // Also after the last byte: a buffer the caller could not take fails the body all the same.
    const fail = (e) => {
      if (err) return;
      err = e;
      socket.destroy();
      if (!head) rejectHead(e);
      else if (sink) (ship(), settle());
    };
    const done = () => {
      complete = true;
      socket.destroy();
      ship();
      settle();
    };
    const resume = () => {
      if (paused && sink && held < slots && !complete && !err) {
        paused = false;
        socket.resume();
      }
    };
    // Hands the current buffer's body bytes to the caller and goes on in a free one. Only while
    // the socket is between reads or gone: the buffer it reads into next is taken after this.
    const ship = () => {
      if (!fill) return;
      const full = cur;
      const bytes = cur.subarray(0, fill);
      cur = free.pop() ?? Buffer.allocUnsafe(size);
      fill = 0;
      let pending;
      try {
        pending = sink.onSlot(bytes);
      } catch (e) {
        return fail(e);
      }
      if (!pending) return void free.push(full);
      held++;
      const release = (e) => {
        held--;
        free.push(full);
        if (e) fail(e);
        resume();
        settle();
      };
      pending.then(
        () => release(),
        (e) => release(e ?? new Error('the buffer was refused')),
      );
    };
    // Takes `n` body bytes found at `from` in the current buffer, moving them up to the others.
    const take = (from, n) => {
      const over = body + n > limit;
      if (over) n = limit - body;
      if (from !== fill) cur.copyWithin(fill, from, from + n);
      fill += n;
      body += n;
      if (n) sink.onBytes?.(body);
      if (over) fail(failure('ETOOLARGE', 'the body is longer than expected'));
    };
    // The raw body bytes [from, to) of the current buffer.
    const decode = (from, to) => {
      if (frame.mode === CLOSE) return take(from, to - from);
      if (frame.mode === LENGTH) {
        const n = Math.min(left, to - from);
        left -= n;
        take(from, n);
        if (left === 0 && !err) done();
        return;
      }
      let i = from;
      while (i < to && !err && !complete) {
        if (chunk === DATA) {
          const n = Math.min(left, to - i);
          take(i, n);
          i += n;
          left -= n;
          if (left === 0) chunk = DATA_END;
          continue;
        }
        const nl = cur.indexOf(10, i);
        const stop = nl < 0 || nl >= to ? to : nl;
        line += cur.latin1Slice(i, stop);
        i = stop + 1;
        if (line.length > LINE_LIMIT) return fail(failure('EMALFORMED', 'a chunk line is too long'));
        if (stop === to) break;
        const text = line.endsWith('\r') ? line.slice(0, -1) : line;
        line = '';
        if (chunk === SIZE) {
          const m = /^([0-9a-fA-F]{1,12})[ \t]*(;.*)?$/.exec(text);
          if (!m) return fail(failure('EMALFORMED', 'not a chunk size'));
          left = parseInt(m[1], 16);
          chunk = left ? DATA : TRAILER;
        } else if (chunk === DATA_END) {
          if (text) return fail(failure('EMALFORMED', 'a chunk runs past its size'));
          chunk = SIZE;
        } else if (!text) {
          return done();
        }
      }
    };
    // The raw bytes up to `to` at the start of the current buffer, the head not yet read: false
    // while the rest of the head is still to come.
    const readHead = (to) => {
      const endAt = cur.subarray(0, to).indexOf('\r\n\r\n', Math.max(0, readAt - 3), 'latin1');
      if (endAt < 0) {
        if (to > HEAD_LIMIT) fail(failure('EMALFORMED', 'the reply head is too long'));
        else keepRaw(to);
        return false;
      }
      const parsed = parseHead(cur.latin1Slice(0, endAt));
      if (!parsed) return (fail(failure('EMALFORMED', 'not an HTTP reply')), false);
      // What follows the head waits at the start of the buffer, still framed.
      cur.copyWithin(0, endAt + 4, to);
      fill = to - endAt - 4;
      if (parsed.status < 200) {
        // An interim answer: the real one follows.
        readAt = 0;
        return readHead(fill);
      }
      frame = framing(parsed.status, parsed.headers);
      if (!frame) return (fail(failure('EMALFORMED', 'an unreadable Content-Length')), false);
      left = frame.length ?? 0;
      head = parsed;
      return true;
    };
    // Raw bytes kept for the head or for `receive` (which may come after a TLS socket has
    // delivered more), with room after them for the next read.
    const keepRaw = (to) => {
      fill = to;
      if (cur.length - fill >= minRead) return;
      const larger = Buffer.allocUnsafe(cur.length * 2);
      cur.copy(larger, 0, 0, fill);
      cur = larger;
    };

    const onread = (nread) => {
      if (err || complete) return false;
      const to = readAt + nread;
      if (!head) {
        if (!readHead(to)) return !err;
        keepRaw(fill);
        paused = true;
        resolveHead({ status: head.status, headers: head.headers, receive, close });
        return false;
      }
      if (!sink) return (keepRaw(to), false);
      decode(readAt, to);
      if (err || complete) return false;
      if (cur.length - fill < minRead) ship();
      if (held >= slots) paused = true;
      return !paused;
    };
    const receive = (options) =>
      new Promise((resolve, reject) => {
        if (sink) throw new Error('the body is being read already');
        sink = options;
        limit = options.limit ?? Infinity;
        finish = { resolve, reject };
        if (err) return settle();
        // The bytes that came with the head. The socket's next read still goes where it was
        // handed out, after them, so nothing is shipped here.
        const raw = fill;
        fill = 0;
        decode(0, raw);
        resume();
      });
    const close = () => {
      complete = true;
      socket.destroy();
    };

    const options = {
      host,
      port: Number(url.port) || (tls ? 443 : 80),
      onread: {
        buffer: () => {
          readAt = fill;
          return cur.subarray(fill);
        },
        callback: onread,
      },
    };
    const socket = tls
      ? tlsConnect({ ...options, ca, servername: isIP(host) ? undefined : host, ALPNProtocols: ['http/1.1'] })
      : tcpConnect(options);
    socket.setTimeout(idleMs, () => fail(failure('EIDLE', `nothing arrived for ${idleMs / 1000} s`)));
    socket.on('error', fail);
    socket.on('close', () => {
      if (complete || err) return;
      if (head && frame.mode === CLOSE) return done();
      fail(failure(head ? 'ECUT' : 'ECONNRESET', 'the connection ended early'));
    });
    const lines = [`GET ${url.pathname}${url.search} HTTP/1.1`, `Host: ${url.host}`];
    for (const [name, value] of Object.entries(headers)) lines.push(`${name}: ${value}`);
    lines.push('Connection: close', '', '');
    socket.write(lines.join('\r\n'));
  });
}
