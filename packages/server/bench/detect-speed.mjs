// Detection throughput on a 1 MB mixed document and latency on a 2 KB paste.
// Usage: node bench/detect-speed.mjs
import { detect } from '../src/detect/index.js';

const PIECES = [
  'Hi team, the customer Laura Gómez wrote in again about invoice INV-2024-00318 (order #600123456).',
  'Her details: DNI 12345678Z, email laura.gomez@correo.es, mobile +34 612 345 678.',
  'Refund to IBAN ES91 2100 0418 4502 0005 1332 once version 2.14.3 ships on 2024-05-01.',
  '2024-05-01T10:31:22.118Z INFO worker-3 request id=9f8e7d6c-5b4a-4c3d-9e8f-7a6b5c4d3e2f took 182 ms',
  'DATABASE_URL=postgres://app:Xk9!pq2Lm@db.internal:5432/app',
  'name,email,phone,amount\nJohn Smith,john.smith@example.com,(212) 555-0198,1.234,56',
  'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.',
  'Sehr geehrte Frau Becker, Ihre Steuer-ID 65929970489 und Steuernummer 181/815/08155 liegen vor.',
  'Codice fiscale RSSMRA85T10A562S, P.IVA 01234567897, tel. 333 123 4567.',
  'SA ID 8001015009087, VAT no 4123456782; call 082 555 1234.',
  'The build took 3.5% longer; see commit a3f9c2e1b7d4 and sha256 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.',
  'Card on file 4111 1111 1111 1111, NINO AB 12 34 56 C, NHS 943 476 5919.',
];

function build(size) {
  let s = '';
  let i = 0;
  while (s.length < size) {
    s += PIECES[(i * 7) % PIECES.length] + (i % 5 === 4 ? '\n\n' : '\n');
    i++;
  }
  return s;
}

function time(fn, rounds) {
  fn();
  const t0 = process.hrtime.bigint();
  for (let r = 0; r < rounds; r++) fn();
  return Number(process.hrtime.bigint() - t0) / 1e6 / rounds;
}

const big = build(1 << 20);
const paste = build(2048).slice(0, 2048);
const prose = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit. '.repeat(20000).slice(0, 1 << 20);

const msBig = time(() => detect(big, { countries: null }), 10);
const msProse = time(() => detect(prose, { countries: null }), 10);
const msPaste = time(() => detect(paste, { countries: null }), 500);
const mb = big.length / 1e6;
console.log(`mixed 1 MB : ${msBig.toFixed(1)} ms  ${(mb / (msBig / 1000)).toFixed(1)} MB/s  (${detect(big).length} findings)`);
console.log(`prose 1 MB : ${msProse.toFixed(1)} ms  ${(prose.length / 1e6 / (msProse / 1000)).toFixed(1)} MB/s`);
console.log(`paste 2 KB : ${(msPaste * 1000).toFixed(0)} µs`);
