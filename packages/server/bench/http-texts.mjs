// The texts and policy the HTTP benchmark masks: a mixed document and a service log, made the
// same way every run.
import { GEN, makeRng, pick } from './quality/values.mjs';

export const POLICY = {
  default: 'REDACT',
  ...Object.fromEntries(
    ['iban', 'email', 'phone', 'dni_nif', 'nie', 'cif', 'person', 'address'].map((t) => [t, 'PSEUDO']),
  ),
  ...Object.fromEntries(['openai_key', 'secret', 'password', 'api_key'].map((t) => [t, 'REDACT'])),
  ...Object.fromEntries(
    ['organization', 'location', 'job_title', 'nationality', 'date', 'age', 'url'].map((t) => [t, 'KEEP']),
  ),
};

// Deterministic mixed text: prose with identifiers of several kinds every few lines.
export function document(bytes, seed = 7) {
  let s = seed;
  const rnd = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
  const digits = (n) => Array.from({ length: n }, () => Math.floor(rnd() * 10)).join('');
  const dni = () => {
    const n = digits(8);
    return n + 'TRWAGMYFPDXBNJZSQVHLCKE'[Number(n) % 23];
  };
  const words =
    'the contract was signed by both parties after a long review of the terms and the annex with the schedule of payments'.split(
      ' ',
    );
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const prose = Array.from({ length: 14 }, () => words[Math.floor(rnd() * words.length)]).join(' ');
    const extra = [
      `Contact: user${digits(4)}@example.com or +34 6${digits(2)} ${digits(3)} ${digits(3)}.`,
      `DNI ${dni()} signed on 2024-0${1 + (i % 9)}-1${i % 10}.`,
      `Pay to ES${digits(2)} ${digits(4)} ${digits(4)} ${digits(2)} ${digits(10)} before Friday.`,
      `Ünïcödé prose — façade, naïve, 東京 ${digits(3)} items.`,
      `key sk-${digits(24)}abcdEFGH in config`,
    ][i % 5];
    const line = `${prose}. ${extra}\n`;
    lines.push(line);
    size += Buffer.byteLength(line);
  }
  return lines.join('');
}

// A service log: mostly routine lines, an address, card, phone, IBAN or key in about one in
// four, as in the logs people paste.
export function log(bytes, seed = 11) {
  const rng = makeRng(seed);
  const hex = (n) => Array.from({ length: n }, () => '0123456789abcdef'[Math.floor(rng() * 16)]).join('');
  const lines = [];
  let size = 0;
  let ms = Date.UTC(2024, 4, 1, 12);
  for (let i = 0; size < bytes; i++) {
    ms += Math.floor(rng() * 900);
    const at = new Date(ms).toISOString();
    const routine = [
      `INFO  api.request id=${hex(8)} method=GET path=/v1/orders/${Math.floor(rng() * 99999)} status=200 ms=${Math.floor(rng() * 80)}`,
      `DEBUG db.query table=orders rows=${Math.floor(rng() * 50)} ms=${Math.floor(rng() * 9)} plan=index_scan`,
      `INFO  cache.hit key=session:${hex(16)} ttl=3600`,
      `WARN  worker.slow job=${hex(12)} queue=mail elapsed=${Math.floor(rng() * 9000)}ms`,
    ];
    const withValue = [
      `INFO  auth.login user=${GEN.email(rng, 'en')} ip=10.${Math.floor(rng() * 255)}.${Math.floor(rng() * 255)}.7 ok=true`,
      `WARN  payments.retry attempt=2 card=${GEN.credit_card(rng)} phone=${GEN.phone(rng, 'es')}`,
      `INFO  payout.created iban=${GEN.iban(rng, pick(rng, ['es', 'de', 'fr']))} amount=${Math.floor(rng() * 5000)}.00`,
      `ERROR mail.send to=${GEN.email(rng, 'es')} code=550 msg="mailbox unavailable"`,
      `DEBUG config.load OPENAI_API_KEY=sk-proj-${hex(40)} region=eu`,
    ];
    const line = `${at} ${rng() < 0.25 ? pick(rng, withValue) : pick(rng, routine)}\n`;
    lines.push(line);
    size += line.length;
  }
  return lines.join('');
}
