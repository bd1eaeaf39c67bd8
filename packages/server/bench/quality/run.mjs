// Detection quality on the generated corpus: per-type precision, recall and F1,
// the share of identifier characters left unmasked, and the lookalikes touched;
// our detector and a regex redaction library from the registry side by side.
//
// Usage: bash run.sh            (installs the library here, then runs; names and addresses last)
//        node run.mjs --show    (also lists our misses and false findings)
//        node run.mjs --seed N  (another corpus from the same templates)

import { buildCorpus } from './corpus.mjs';
import { report as namesReport } from './names.mjs';
import { detect } from '../../src/detect/index.js';

const show = process.argv.includes('--show');
const seedArg = process.argv.indexOf('--seed');
const docs = seedArg > 0 ? buildCorpus(Number(process.argv[seedArg + 1])) : buildCorpus();

const TYPES = [
  'email',
  'iban',
  'credit_card',
  'phone',
  'dni_nif',
  'nie',
  'cif',
  'ssn_us',
  'itin_us',
  'ein_us',
  'nino_uk',
  'nhs_uk',
  'siren_fr',
  'siret_fr',
  'nir_fr',
  'steuer_id_de',
  'steuernummer_de',
  'tc_kimlik_tr',
  'vkn_tr',
  'codice_fiscale_it',
  'partita_iva_it',
  'sa_id_za',
  'tax_ref_za',
  'vat_za',
  'company_reg_za',
  'nin_ng',
  'bvn_ng',
  'company_reg_ng',
  'kra_pin_ke',
  'national_id_ke',
  'openai_key',
  'api_key',
  'secret',
  'password',
];

// The library's type names mapped onto ours; null: a type we do not score
// (names, dates, order numbers...), which still counts where it touches a
// lookalike or covers an identifier.
function mapLibraryType(t, value) {
  if (t === 'EMAIL') return 'email';
  if (/^PHONE/.test(t)) return 'phone';
  if (/IBAN/.test(t)) return 'iban';
  if (t === 'CREDIT_CARD') return 'credit_card';
  const direct = {
    SSN: 'ssn_us',
    US_EIN: 'ein_us',
    SPANISH_DNI: 'dni_nif',
    NATIONAL_INSURANCE_UK: 'nino_uk',
    NHS_NUMBER: 'nhs_uk',
    FRENCH_SOCIAL_SECURITY: 'nir_fr',
    GERMAN_TAX_ID: 'steuer_id_de',
    TURKEY_ID: 'tc_kimlik_tr',
    ITALIAN_FISCAL_CODE: 'codice_fiscale_it',
    SOUTH_AFRICA_ID: 'sa_id_za',
    NIGERIA_NIN: 'nin_ng',
    NIGERIA_BVN: 'bvn_ng',
    KENYA_KRA_PIN: 'kra_pin_ke',
    KENYA_NATIONAL_ID: 'national_id_ke',
    JWT_TOKEN: 'secret',
    PRIVATE_KEY: 'secret',
    SSH_PRIVATE_KEY: 'secret',
    AWS_SECRET_KEY: 'secret',
    GENERIC_SECRET: 'secret',
    BEARER_TOKEN: 'secret',
    OAUTH_TOKEN: 'secret',
    OAUTH_CLIENT_SECRET: 'secret',
    AZURE_STORAGE_KEY: 'secret',
    KUBERNETES_SECRET: 'secret',
    DATABASE_CONNECTION: 'password',
    URL_WITH_AUTH: 'password',
  };
  if (direct[t]) return direct[t];
  if (t === 'TAX_ID') return /^9/.test(value) ? 'itin_us' : 'ein_us';
  if (t === 'UST_ID') return 'partita_iva_it';
  if (/API_KEY|TOKEN|ACCESS_KEY|WEBHOOK/.test(t)) return /^sk-(?!ant-)/.test(value) ? 'openai_key' : 'api_key';
  return null;
}

function overlaps(a, b) {
  return a.start < b.end && b.start < a.end;
}

function score(name, predictAll) {
  const per = Object.fromEntries(TYPES.map((t) => [t, { tp: 0, fp: 0, fn: 0 }]));
  let goldChars = 0;
  let leakedChars = 0;
  let looks = 0;
  let touched = 0;
  const touchedKinds = {};
  const misses = [];
  const wrong = [];
  let ms = 0;
  for (const doc of docs) {
    const t0 = performance.now();
    const pred = predictAll(doc.text);
    ms += performance.now() - t0;
    const used = new Set();
    for (const g of doc.spans) {
      let hit = -1;
      for (let i = 0; i < pred.length; i++) {
        if (!used.has(i) && pred[i].type === g.type && overlaps(pred[i], g)) {
          hit = i;
          break;
        }
      }
      if (hit >= 0) {
        used.add(hit);
        per[g.type].tp++;
      } else {
        per[g.type].fn++;
        if (show)
          misses.push(
            `${g.type}: ${JSON.stringify(doc.text.slice(Math.max(0, g.start - 30), g.end + 10))} [${doc.text.slice(g.start, g.end)}] got ${
              pred
                .filter((p) => overlaps(p, g))
                .map((p) => p.type)
                .join(',') || '-'
            }`,
          );
      }
      goldChars += g.end - g.start;
      for (let c = g.start; c < g.end; c++) {
        if (!pred.some((p) => p.start <= c && c < p.end)) leakedChars++;
      }
    }
    for (let i = 0; i < pred.length; i++) {
      if (used.has(i) || !pred[i].type || !per[pred[i].type]) continue;
      per[pred[i].type].fp++;
      if (show)
        wrong.push(
          `${pred[i].type}: [${doc.text.slice(pred[i].start, pred[i].end)}] in ${JSON.stringify(doc.text.slice(Math.max(0, pred[i].start - 30), pred[i].end + 10))}`,
        );
    }
    for (const l of doc.lookalikes) {
      looks++;
      if (pred.some((p) => overlaps(p, l))) {
        touched++;
        touchedKinds[l.kind] = (touchedKinds[l.kind] || 0) + 1;
      }
    }
  }
  const f1 = (s) => {
    const p = s.tp + s.fp ? s.tp / (s.tp + s.fp) : s.tp + s.fn ? 0 : 1;
    const r = s.tp + s.fn ? s.tp / (s.tp + s.fn) : 1;
    return { p, r, f: p + r ? (2 * p * r) / (p + r) : 0 };
  };
  const all = Object.values(per).reduce((a, s) => ({ tp: a.tp + s.tp, fp: a.fp + s.fp, fn: a.fn + s.fn }), {
    tp: 0,
    fp: 0,
    fn: 0,
  });
  return { name, per, f1, all, leak: leakedChars / goldChars, looks, touched, touchedKinds, misses, wrong, ms };
}

const ours = score('oskra', (text) => detect(text, { countries: null }));

let lib = null;
try {
  const { OpenRedaction } = await import('@openredaction/openredaction');
  const engine = new OpenRedaction();
  lib = score('openredaction', (text) => {
    const r = engine.detect(text);
    return r.detections.map((d) => ({
      start: d.position[0],
      end: d.position[1],
      type: mapLibraryType(d.type, d.value),
    }));
  });
} catch (e) {
  console.log(`(comparison library not installed: run bash run.sh) ${e.message.split('\n')[0]}`);
}

const pct = (x) => (100 * x).toFixed(1).padStart(5);
const nGold = docs.reduce((n, d) => n + d.spans.length, 0);
const nChars = docs.reduce((n, d) => n + d.text.length, 0);
console.log(
  `corpus: ${docs.length} documents, ${(nChars / 1024).toFixed(0)} KiB, ${nGold} labelled values, ${ours.looks} lookalikes\n`,
);
const head = ['type'.padEnd(18), 'n'.padStart(4), '   P     R    F1', lib ? '  |   P     R    F1 (library)' : ''].join(
  ' ',
);
console.log(head);
for (const t of TYPES) {
  const s = ours.per[t];
  const a = ours.f1(s);
  let line = `${t.padEnd(18)} ${String(s.tp + s.fn).padStart(4)} ${pct(a.p)} ${pct(a.r)} ${pct(a.f)}`;
  if (lib) {
    const b = lib.f1(lib.per[t]);
    line += `  | ${pct(b.p)} ${pct(b.r)} ${pct(b.f)}`;
  }
  console.log(line);
}
for (const r of [ours, lib].filter(Boolean)) {
  const a = r.f1(r.all);
  console.log(
    `\n${r.name}: overall P ${pct(a.p)}  R ${pct(a.r)}  F1 ${pct(a.f)}  | identifier chars leaked ${pct(r.leak)} %` +
      ` | lookalikes touched ${r.touched}/${r.looks} (${pct(r.touched / r.looks)} %) ${JSON.stringify(r.touchedKinds)} | ${r.ms.toFixed(0)} ms`,
  );
}
if (show) {
  console.log('\nmisses:\n' + ours.misses.join('\n'));
  console.log('\nfalse findings:\n' + ours.wrong.join('\n'));
}

namesReport(show);
