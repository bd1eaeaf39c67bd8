// One HTTP/1.1 GET, over TCP or TLS, whose body is read straight into a few large buffers that
// are used again and again. Node's own client hands every 64 KiB of a body over in a newly
// allocated buffer; for a model of a gigabyte or more, those allocations (and the page faults and
// collections that come with them) cost more than the hashing and the writing together. Here the
// socket reads into the free end of the current slot; the body's framing is taken out in place,
// so a slot holds nothing but body bytes, and a full slot goes to the caller in one piece (one
// hash update, one write). While the caller still holds every slot, the socket stops reading.
//
// Redirects, and what an error means to the user, are the caller's (fetch-lib.mjs). Errors carry
// a `code`: a system one (ECONNREFUSED, ECONNRESET, a TLS one…), or one of these:
//   EIDLE       nothing arrived for the idle time
//   EMALFORMED  a reply head or a chunk of the body that is not HTTP
//   ECUT        the connection ended before the end of the body
//   ETOOLARGE   the body is longer than the caller's limit
import { isIP, connect as tcpConnect } from 'node:net';
import { connect as tlsConnect } from 'node:tls';

const SLOT = 2 << 20;
const SLOTS = 8;
// A slot with less room than this goes to the caller rather than taking one more small read.
const MIN_READ = 128 << 10;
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
    if (colon <= 0 || /[\s]/.test(lines[i].slice(0, colon))) return null;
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
// receive({ limit, onBytes, onSlot }) reads the body: `onBytes(n)` after each read with the body
// bytes so far, `onSlot(bytes)` with each filled slot in order (it may return a promise: the slot
// is not written to again until it settles, and a rejection ends the reading with its error).
// Resolves with the body's length once it is complete and every slot has settled; on a failure,
// rejects once the slots received so far have settled, so whatever arrived before a cut has been
// handed over.
export function get(url, headers, { idleMs }) {
  const tls = url.protocol === 'https:';
  const host = url.hostname.replace(/^\[(.*)\]$/, '$1');
  const slots = [];
  const busy = [];
  let at = 0; // the slot being filled
  let fill = 0; // body bytes at its start (before the end of the head: raw bytes)
  let readAt = 0; // where in it the socket reads next
  let body = 0;
  let head = null;
  let frame = null;
  let left = 0; // body bytes still to come for a length; data bytes of the current chunk
  let chunk = SIZE;
  let line = '';
  let limit = Infinity;
  let sink = null; // the caller's receive options, once it has asked for the body
  let waiting = false; // reading stopped until a slot, or the caller, is free
  let complete = false;
  let err = null;
  let pending = 0; // slots the caller still holds
  let finish = null; // { resolve, reject } of `receive`, until it has ended

  const slot = (i) => (slots[i] ??= Buffer.allocUnsafe(SLOT));
  const next = () => {
    readAt = fill;
    return slot(at).subarray(fill);
  };

  return new Promise((resolveHead, rejectHead) => {
    const settle = () => {
      if (!finish || pending || !(complete || err)) return;
      const { resolve, reject } = finish;
      finish = null;
      if (err) reject(err);
      else resolve(body);
    };
    // Also after the last byte: a slot the caller could not take fails the body all the same.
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
    // Hands the current slot's body bytes to the caller and moves on to the next slot.
    const ship = () => {
      if (!fill) return;
      const i = at;
      const bytes = slot(i).subarray(0, fill);
      fill = 0;
      at = (at + 1) % SLOTS;
      let held;
      try {
        held = sink.onSlot(bytes);
      } catch (e) {
        return fail(e);
      }
      if (!held) return;
      busy[i] = true;
      pending++;
      const free = (e) => {
        busy[i] = false;
        pending--;
        if (e) fail(e);
        if (waiting && !busy[at] && !complete && !err) {
          waiting = false;
          socket.resume();
        }
        settle();
      };
      held.then(
        () => free(),
        (e) => free(e ?? new Error('the slot was refused')),
      );
    };
    // Takes `n` body bytes found at `from` in the current slot, moving them up to the others.
    const take = (s, from, n) => {
      const over = body + n > limit;
      if (over) n = limit - body;
      if (from !== fill) s.copyWithin(fill, from, from + n);
      fill += n;
      body += n;
      if (over) fail(failure('ETOOLARGE', 'the body is longer than expected'));
    };
    // The raw body bytes [from, to) of the current slot.
    const decode = (s, from, to) => {
      if (frame.mode === CLOSE) return take(s, from, to - from);
      if (frame.mode === LENGTH) {
        const n = Math.min(left, to - from);
        left -= n;
        take(s, from, n);
        if (left === 0 && !err) done();
        return;
      }
      let i = from;
      while (i < to && !err && !complete) {
        if (chunk === DATA) {
          const n = Math.min(left, to - i);
          take(s, i, n);
          i += n;
          left -= n;
          if (left === 0) chunk = DATA_END;
          continue;
        }
        const nl = s.indexOf(10, i);
        const stop = nl < 0 || nl >= to ? to : nl;
        line += s.latin1Slice(i, stop);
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
    // Raw bytes up to `to` at the start of the current slot, the head not yet read: false while
    // the rest of the head is still to come.
    const readHead = (s, to) => {
      const endAt = s.subarray(0, to).indexOf('\r\n\r\n', Math.max(0, readAt - 3), 'latin1');
      if (endAt < 0) {
        fill = to;
        if (fill > HEAD_LIMIT) fail(failure('EMALFORMED', 'the reply head is too long'));
        return false;
      }
      const parsed = parseHead(s.latin1Slice(0, endAt));
      if (!parsed) return (fail(failure('EMALFORMED', 'not an HTTP reply')), false);
      // What follows the head waits at the start of the slot, still framed.
      s.copyWithin(0, endAt + 4, to);
      fill = to - endAt - 4;
      if (parsed.status < 200) {
        // An interim answer: the real one follows.
        readAt = 0;
        return readHead(s, fill);
      }
      frame = framing(parsed.status, parsed.headers);
      if (!frame) return (fail(failure('EMALFORMED', 'an unreadable Content-Length')), false);
      left = frame.length ?? 0;
      head = parsed;
      return true;
    };

    const onread = (nread) => {
      if (err || complete) return false;
      const s = slot(at);
      if (!head) {
        if (!readHead(s, readAt + nread)) return !err;
        waiting = true;
        resolveHead({ status: head.status, headers: head.headers, receive, close });
        return false;
      }
      decode(s, readAt, readAt + nread);
      sink.onBytes?.(body);
      if (err || complete) return false;
      if (SLOT - fill < MIN_READ) {
        ship();
        if (busy[at]) {
          waiting = true;
          return false;
        }
      }
      return true;
    };
    const receive = (options) =>
      new Promise((resolve, reject) => {
        if (sink) throw new Error('the body is being read already');
        sink = options;
        limit = options.limit ?? Infinity;
        finish = { resolve, reject };
        if (err) return settle();
        // The bytes that came with the head.
        const raw = fill;
        fill = 0;
        decode(slot(at), 0, raw);
        sink.onBytes?.(body);
        if (err || complete) return;
        // The socket's next read still goes where it was handed out, after those bytes.
        waiting = false;
        socket.resume();
      });
    const close = () => {
      complete = true;
      socket.destroy();
    };

    const options = {
      host,
      port: Number(url.port) || (tls ? 443 : 80),
      onread: { buffer: next, callback: onread },
    };
    const socket = tls
      ? tlsConnect({ ...options, servername: isIP(host) ? undefined : host, ALPNProtocols: ['http/1.1'] })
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
