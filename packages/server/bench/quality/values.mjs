// Value generators for the labelled corpus: each returns a realistic value of one
// identifier type in one of its usual written forms. Check digits come from the
// detector's check module, whose algorithms the unit tests pin to published
// examples; everything else (formats, separators, case) is chosen here.

import * as ck from '../../src/detect/checks.js';

export function makeRng(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x / 4294967296;
  };
}

export const pick = (rng, list) => list[Math.floor(rng() * list.length)];
const int = (rng, lo, hi) => lo + Math.floor(rng() * (hi - lo + 1));
const digits = (rng, n) => Array.from({ length: n }, () => int(rng, 0, 9)).join('');
const pad = (n, w) => String(n).padStart(w, '0');
const letters = (rng, n, set = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') =>
  Array.from({ length: n }, () => pick(rng, set)).join('');
const alnum = (rng, n, set = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789') => letters(rng, n, set);

function group(s, sizes, sep) {
  const out = [];
  let k = 0;
  for (const n of sizes) {
    if (k >= s.length) break;
    out.push(s.slice(k, k + n));
    k += n;
  }
  if (k < s.length) out.push(s.slice(k));
  return out.join(sep);
}

const by4 = (s, sep = ' ') => s.match(/.{1,4}/g).join(sep);

const IBAN_BBAN = {
  ES: (r) => digits(r, 20),
  DE: (r) => digits(r, 18),
  FR: (r) => digits(r, 10) + letters(r, 1) + digits(r, 10) + digits(r, 2),
  IT: (r) => letters(r, 1) + digits(r, 10) + digits(r, 12),
  GB: (r) => letters(r, 4) + digits(r, 14),
  TR: (r) => digits(r, 22),
  NL: (r) => letters(r, 4) + digits(r, 10),
  BE: (r) => digits(r, 12),
  PT: (r) => digits(r, 21),
};

export function ibanCompact(rng, cc = pick(rng, Object.keys(IBAN_BBAN))) {
  const bban = IBAN_BBAN[cc](rng);
  return cc + ck.ibanCheck(cc, bban) + bban;
}

const NAMES = {
  es: [
    ['Lucía', 'María', 'Javier', 'Carlos', 'Ana', 'Jorge', 'Marta', 'Pablo'],
    ['García', 'Fernández', 'López', 'Martínez', 'Sánchez', 'Gómez', 'Ruiz', 'Díaz'],
  ],
  en: [
    ['James', 'Emily', 'Michael', 'Sarah', 'David', 'Laura', 'Robert', 'Olivia'],
    ['Smith', 'Johnson', 'Brown', 'Taylor', 'Wilson', 'Davies', 'Evans', 'Clarke'],
  ],
  fr: [
    ['Camille', 'Louis', 'Chloé', 'Nicolas', 'Julie', 'Thomas', 'Élodie', 'Mathieu'],
    ['Martin', 'Bernard', 'Dubois', 'Durand', 'Lefebvre', 'Moreau', 'Laurent', 'Simon'],
  ],
  de: [
    ['Anna', 'Lukas', 'Lena', 'Maximilian', 'Sophie', 'Jonas', 'Katrin', 'Tobias'],
    ['Müller', 'Schmidt', 'Schneider', 'Fischer', 'Weber', 'Meyer', 'Wagner', 'Becker'],
  ],
  tr: [
    ['Ayşe', 'Mehmet', 'Fatma', 'Mustafa', 'Zeynep', 'Ahmet', 'Elif', 'Emre'],
    ['Yılmaz', 'Kaya', 'Demir', 'Şahin', 'Çelik', 'Yıldız', 'Öztürk', 'Aydın'],
  ],
  it: [
    ['Giulia', 'Marco', 'Francesca', 'Alessandro', 'Chiara', 'Luca', 'Sara', 'Matteo'],
    ['Rossi', 'Russo', 'Ferrari', 'Esposito', 'Bianchi', 'Romano', 'Colombo', 'Ricci'],
  ],
  za: [
    ['Thandiwe', 'Pieter', 'Sipho', 'Annelie', 'Lerato', 'Johan', 'Nomvula', 'Kagiso'],
    ['Nkosi', 'van der Merwe', 'Dlamini', 'Botha', 'Mokoena', 'Pretorius', 'Khumalo', 'Naidoo'],
  ],
  ng: [
    ['Chinedu', 'Ngozi', 'Oluwaseun', 'Aisha', 'Emeka', 'Funke', 'Ibrahim', 'Chiamaka'],
    ['Okafor', 'Adeyemi', 'Balogun', 'Eze', 'Nwosu', 'Abubakar', 'Ogunleye', 'Okonkwo'],
  ],
  ke: [
    ['Wanjiru', 'Otieno', 'Achieng', 'Kamau', 'Njeri', 'Kiprop', 'Atieno', 'Mwangi'],
    ['Kariuki', 'Odhiambo', 'Mutua', 'Wanyama', 'Chebet', 'Kimani', 'Njoroge', 'Ouma'],
  ],
};

export function person(rng, lang) {
  const [f, l] = NAMES[lang] || NAMES.en;
  return `${pick(rng, f)} ${pick(rng, l)}`;
}

const DOMAINS = [
  'gmail.com',
  'outlook.com',
  'yahoo.es',
  'correo.es',
  'web.de',
  'gmx.de',
  'orange.fr',
  'libero.it',
  'hotmail.co.uk',
  'mweb.co.za',
  'company.co.ke',
  'acme-corp.com',
  'mail.ng',
  'posta.com.tr',
  'empresa.es',
  'firma.de',
];
const ASCII = (s) =>
  s
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/ı/g, 'i')
    .replace(/ş/g, 's')
    .replace(/ğ/g, 'g')
    .replace(/[^A-Za-z]/g, '');

export const GEN = {
  email(rng, lang) {
    const [f, l] = (NAMES[lang] || NAMES.en).map((x) => ASCII(pick(rng, x)).toLowerCase());
    const local = pick(rng, [
      `${f}.${l}`,
      `${f}${l}`,
      `${f[0]}.${l}`,
      `${f}_${l}${int(rng, 1, 99)}`,
      `${l}${int(rng, 60, 99)}`,
      `${f}-${l}`,
    ]);
    const v = `${local}@${pick(rng, DOMAINS)}`;
    return rng() < 0.05 ? v.toUpperCase() : v;
  },
  iban(rng, lang) {
    const cc =
      { es: 'ES', de: 'DE', fr: 'FR', it: 'IT', tr: 'TR', en: 'GB' }[lang] || pick(rng, Object.keys(IBAN_BBAN));
    const c = ibanCompact(rng, rng() < 0.8 ? cc : undefined);
    return rng() < 0.65 ? by4(c) : c;
  },
  credit_card(rng) {
    const kind = pick(rng, ['visa', 'visa', 'mc', 'mc2', 'amex']);
    let body;
    if (kind === 'visa') body = '4' + digits(rng, 14);
    else if (kind === 'mc') body = String(int(rng, 51, 55)) + digits(rng, 13);
    else if (kind === 'mc2') body = String(int(rng, 2221, 2720)) + digits(rng, 11);
    else body = pick(rng, ['34', '37']) + digits(rng, 12);
    const d = body + ck.luhnCheck(body);
    if (kind === 'amex') return pick(rng, [group(d, [4, 6, 5], ' '), group(d, [4, 6, 5], '-'), d]);
    return pick(rng, [by4(d), by4(d), by4(d, '-'), d]);
  },
  phone(rng, lang, country) {
    const c =
      country ||
      { es: 'ES', fr: 'FR', de: 'DE', tr: 'TR', it: 'IT' }[lang] ||
      pick(rng, ['US', 'GB', 'ZA', 'NG', 'KE']);
    const f = {
      ES: () => {
        const n = pick(rng, ['6', '7', '9']) + digits(rng, 8);
        return pick(rng, [
          `+34 ${group(n, [3, 3, 3], ' ')}`,
          `+34 ${group(n, [3, 2, 2, 2], ' ')}`,
          group(n, [3, 3, 3], ' '),
          group(n, [3, 2, 2, 2], ' '),
          `0034 ${group(n, [3, 3, 3], ' ')}`,
          `+34${n}`,
        ]);
      },
      US: () => {
        const n = String(int(rng, 201, 989)) + String(int(rng, 200, 999)) + digits(rng, 4);
        return pick(rng, [
          `(${n.slice(0, 3)}) ${n.slice(3, 6)}-${n.slice(6)}`,
          `${n.slice(0, 3)}-${n.slice(3, 6)}-${n.slice(6)}`,
          `+1 ${n.slice(0, 3)} ${n.slice(3, 6)} ${n.slice(6)}`,
          `${n.slice(0, 3)}.${n.slice(3, 6)}.${n.slice(6)}`,
          `+1-${n.slice(0, 3)}-${n.slice(3, 6)}-${n.slice(6)}`,
        ]);
      },
      GB: () => {
        const mob = '7' + digits(rng, 9);
        const lon = '20' + pick(rng, ['7', '3', '8']) + digits(rng, 7);
        return pick(rng, [
          `0${mob.slice(0, 4)} ${mob.slice(4)}`,
          `+44 ${mob.slice(0, 4)} ${mob.slice(4)}`,
          `020 ${lon.slice(2, 6)} ${lon.slice(6)}`,
          `+44 (0)20 ${lon.slice(2, 6)} ${lon.slice(6)}`,
          `+44 20 ${lon.slice(2, 6)} ${lon.slice(6)}`,
        ]);
      },
      FR: () => {
        const n = pick(rng, ['1', '4', '6', '7']) + digits(rng, 8);
        return pick(rng, [
          `0${n[0]} ${group(n.slice(1), [2, 2, 2, 2], ' ')}`,
          `0${n[0]}.${group(n.slice(1), [2, 2, 2, 2], '.')}`,
          `+33 ${n[0]} ${group(n.slice(1), [2, 2, 2, 2], ' ')}`,
          `0${n}`,
        ]);
      },
      DE: () => {
        const area = pick(rng, ['30', '40', '89', '221', '69', '151', '160', '171', '176']);
        const sub = digits(rng, area.length === 2 ? 8 : 7);
        return pick(rng, [
          `0${area} ${sub}`,
          `+49 ${area} ${sub}`,
          `0${area}/${sub}`,
          `+49 (0)${area} ${sub}`,
          `0${area}-${sub}`,
        ]);
      },
      TR: () => {
        const n = '5' + digits(rng, 9);
        return pick(rng, [
          `0${group(n, [3, 3, 2, 2], ' ')}`,
          `+90 ${group(n, [3, 3, 2, 2], ' ')}`,
          `0 (${n.slice(0, 3)}) ${n.slice(3, 6)} ${n.slice(6, 8)} ${n.slice(8)}`,
          `+90${n}`,
        ]);
      },
      IT: () => {
        const mob = '3' + digits(rng, 9);
        return pick(rng, [
          `${group(mob, [3, 3, 4], ' ')}`,
          `+39 ${group(mob, [3, 3, 4], ' ')}`,
          `+39 ${mob.slice(0, 3)} ${mob.slice(3)}`,
          `06 ${digits(rng, 4)} ${digits(rng, 4)}`,
          `+39 02 ${digits(rng, 8)}`,
        ]);
      },
      ZA: () => {
        const n = pick(rng, ['82', '83', '72', '71', '21', '11', '61']) + digits(rng, 7);
        return pick(rng, [
          `0${n.slice(0, 2)} ${n.slice(2, 5)} ${n.slice(5)}`,
          `+27 ${n.slice(0, 2)} ${n.slice(2, 5)} ${n.slice(5)}`,
          `0${n}`,
        ]);
      },
      NG: () => {
        const n = pick(rng, ['803', '805', '806', '810', '813', '703', '706', '902']) + digits(rng, 7);
        return pick(rng, [
          `0${n.slice(0, 3)} ${n.slice(3, 6)} ${n.slice(6)}`,
          `+234 ${n.slice(0, 3)} ${n.slice(3, 6)} ${n.slice(6)}`,
          `0${n}`,
          `+234${n}`,
        ]);
      },
      KE: () => {
        const n = pick(rng, ['7', '1']) + digits(rng, 8);
        return pick(rng, [
          `0${n.slice(0, 3)} ${n.slice(3, 6)} ${n.slice(6)}`,
          `+254 ${n.slice(0, 3)} ${n.slice(3, 6)} ${n.slice(6)}`,
          `+254${n}`,
          `0${n}`,
        ]);
      },
    }[c];
    return f();
  },
  dni_nif(rng) {
    const n = digits(rng, 8);
    const d = n + ck.dniLetter(n);
    return pick(rng, [d, d, `${n}-${d[8]}`, `${n.slice(0, 2)}.${n.slice(2, 5)}.${n.slice(5)}-${d[8]}`]);
  },
  nie(rng) {
    const body = pick(rng, ['X', 'Y', 'Z']) + digits(rng, 7);
    const v = body + ck.nieLetter(body);
    return pick(rng, [v, v, `${v[0]}-${v.slice(1, 8)}-${v[8]}`]);
  },
  cif(rng) {
    const k = pick(rng, ['A', 'B', 'B', 'G', 'Q', 'S', 'P']);
    const body = k + digits(rng, 7);
    const { digit, letter } = ck.cifCheck(body);
    return body + ('PQRSNW'.includes(k) ? letter : digit);
  },
  ssn_us(rng) {
    let a;
    do a = int(rng, 1, 899);
    while (a === 666);
    const v = pad(a, 3) + pad(int(rng, 1, 99), 2) + pad(int(rng, 1, 9999), 4);
    return `${v.slice(0, 3)}-${v.slice(3, 5)}-${v.slice(5)}`;
  },
  itin_us(rng) {
    const g = pick(rng, [50, 55, 62, 70, 75, 80, 88, 90, 94, 99]);
    return `9${digits(rng, 2)}-${g}-${digits(rng, 4)}`;
  },
  ein_us(rng) {
    return `${pick(rng, ck.EIN_PREFIX_LIST)}-${digits(rng, 7)}`;
  },
  nino_uk(rng) {
    let p;
    do p = letters(rng, 2);
    while (!ck.ninoValid(p + '000000A'));
    const v = p + digits(rng, 6) + pick(rng, ['A', 'B', 'C', 'D']);
    return rng() < 0.5 ? `${v.slice(0, 2)} ${v.slice(2, 4)} ${v.slice(4, 6)} ${v.slice(6, 8)} ${v[8]}` : v;
  },
  nhs_uk(rng) {
    for (;;) {
      const b = String(int(rng, 4, 7)) + digits(rng, 8);
      const k = ck.nhsCheck(b);
      if (k !== null) return rng() < 0.7 ? group(b + k, [3, 3, 4], ' ') : b + k;
    }
  },
  siren_fr(rng) {
    const b = String(int(rng, 3, 9)) + digits(rng, 7);
    const v = b + ck.luhnCheck(b);
    return rng() < 0.6 ? group(v, [3, 3, 3], ' ') : v;
  },
  siret_fr(rng) {
    const b = String(int(rng, 3, 9)) + digits(rng, 7);
    const siren = b + ck.luhnCheck(b);
    const body = siren + digits(rng, 4);
    const v = body + ck.luhnCheck(body);
    return rng() < 0.6 ? group(v, [3, 3, 3, 5], ' ') : v;
  },
  nir_fr(rng) {
    const dept = rng() < 0.1 ? pick(rng, ['2A', '2B']) : pad(int(rng, 1, 95), 2).replace('20', '21');
    const body =
      pick(rng, ['1', '2']) +
      pad(int(rng, 40, 99), 2) +
      pad(int(rng, 1, 12), 2) +
      dept +
      digits(rng, 3) +
      digits(rng, 3);
    const v = body + ck.nirKey(body);
    return rng() < 0.6 ? group(v, [1, 2, 2, 2, 3, 3, 2], ' ') : v;
  },
  steuer_id_de(rng) {
    for (;;) {
      const b = String(int(rng, 1, 9)) + digits(rng, 9);
      if (!ck.steuerIdDigitsOk(b)) continue;
      const v = b + ck.steuerIdCheck(b);
      return rng() < 0.5 ? group(v, [2, 3, 3, 3], ' ') : v;
    }
  },
  steuernummer_de(rng) {
    return pick(rng, [
      `${digits(rng, 3)}/${digits(rng, 3)}/${digits(rng, 5)}`,
      `${digits(rng, 2)}/${digits(rng, 3)}/${digits(rng, 5)}`,
      `${digits(rng, 3)}/${digits(rng, 4)}/${digits(rng, 4)}`,
    ]);
  },
  tc_kimlik_tr(rng) {
    const b = String(int(rng, 1, 9)) + digits(rng, 8);
    return b + ck.tcChecks(b);
  },
  vkn_tr(rng) {
    const b = digits(rng, 9);
    return b + ck.vknCheck(b);
  },
  codice_fiscale_it(rng) {
    const cons = 'BCDFGHJKLMNPRSTVZ';
    const s =
      letters(rng, 3, cons) +
      letters(rng, 3, cons) +
      pad(int(rng, 40, 99), 2) +
      pick(rng, [...'ABCDEHLMPRST']) +
      pad(int(rng, 1, 28) + (rng() < 0.5 ? 40 : 0), 2) +
      pick(rng, [...'ABCDEFGHILM']) +
      pad(int(rng, 1, 999), 3);
    const v = s + ck.cfCheck(s);
    return rng() < 0.08 ? v.toLowerCase() : v;
  },
  partita_iva_it(rng) {
    const b = digits(rng, 7) + pad(int(rng, 1, 100), 3);
    const v = b + ck.luhnCheck(b);
    return rng() < 0.3 ? 'IT' + v : v;
  },
  sa_id_za(rng) {
    const y = int(rng, 40, 99);
    const m = int(rng, 1, 12);
    const d = int(rng, 1, 28);
    const b = pad(y, 2) + pad(m, 2) + pad(d, 2) + digits(rng, 4) + pick(rng, ['0', '0', '1']) + '8';
    return b + ck.luhnCheck(b);
  },
  tax_ref_za(rng) {
    const b = pick(rng, ['0', '1', '2', '3', '9']) + digits(rng, 8);
    return b + ck.luhnCheck(b);
  },
  vat_za(rng) {
    const b = '4' + digits(rng, 8);
    return b + ck.luhnCheck(b);
  },
  company_reg_za(rng) {
    return `${int(rng, 1995, 2023)}/${digits(rng, 6)}/${pick(rng, ['07', '07', '06', '08', '21', '23'])}`;
  },
  nin_ng(rng) {
    return String(int(rng, 1, 9)) + digits(rng, 10);
  },
  bvn_ng(rng) {
    return '22' + digits(rng, 9);
  },
  company_reg_ng(rng) {
    const n = String(int(rng, 10000, 1999999));
    return pick(rng, [`RC ${n}`, `RC${n}`, `RC-${n}`, `RC ${n}`]);
  },
  kra_pin_ke(rng) {
    return pick(rng, ['A', 'P']) + digits(rng, 9) + letters(rng, 1);
  },
  national_id_ke(rng) {
    return String(int(rng, 1, 3)) + digits(rng, 7);
  },
  openai_key(rng) {
    return pick(rng, [
      `sk-proj-${alnum(rng, 48, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-')}`,
      `sk-${alnum(rng, 48)}`,
      `sk-svcacct-${alnum(rng, 40)}`,
    ]);
  },
  api_key(rng) {
    return pick(rng, [
      () => 'AKIA' + letters(rng, 16, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567'),
      () => 'ghp_' + alnum(rng, 36),
      () => 'github_pat_' + alnum(rng, 22) + '_' + alnum(rng, 59),
      () => 'glpat-' + alnum(rng, 20),
      () => `xoxb-${digits(rng, 12)}-${digits(rng, 12)}-${alnum(rng, 24)}`,
      () => 'sk_live_' + alnum(rng, 24),
      () => 'AIza' + alnum(rng, 35, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-'),
      () => 'sk-ant-api03-' + alnum(rng, 93, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-') + 'AA',
      () => 'npm_' + alnum(rng, 36),
      () => 'hf_' + alnum(rng, 34),
    ])();
  },
  secret(rng) {
    return pick(rng, [
      () => alnum(rng, 40, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+'),
      () =>
        'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ' +
        alnum(rng, 60) +
        '.' +
        alnum(rng, 43, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-'),
      () => alnum(rng, 32, '0123456789abcdef') + alnum(rng, 6, 'GHJKMNPQRS'),
    ])();
  },
  password(rng, form) {
    if (form === 'url') return alnum(rng, 14, 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!*-_');
    return pick(rng, [
      () =>
        pick(rng, ['Summer', 'Winter', 'Madrid', 'Berlin', 'Istanbul', 'Nairobi', 'Lagos', 'Roma']) +
        int(rng, 2019, 2025) +
        pick(rng, ['!', '#', '$', '', '?']),
      () => alnum(rng, 12, 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#%&*'),
      () =>
        `${pick(rng, ['blue', 'tiger', 'coffee', 'river'])}-${pick(rng, ['Moon', 'Stone', 'Rain'])}-${int(rng, 10, 99)}`,
    ])();
  },
  pem(rng) {
    const lines = Array.from({ length: int(rng, 3, 6) }, () =>
      alnum(rng, 64, 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'),
    );
    const kind = pick(rng, ['RSA ', 'EC ', 'OPENSSH ', '']);
    return `-----BEGIN ${kind}PRIVATE KEY-----\n${lines.join('\n')}\n-----END ${kind}PRIVATE KEY-----`;
  },
};

// Less common written forms, used by the held-out templates only.
export const ALT = {
  phone(rng, lang, country) {
    const c = country || 'US';
    return {
      ES: () => `9${int(rng, 1, 8)} ${digits(rng, 3)} ${digits(rng, 2)} ${digits(rng, 2)}`,
      US: () => `1 (${int(rng, 201, 989)}) ${int(rng, 200, 999)}-${digits(rng, 4)}`,
      GB: () => `+44 (0) 7${digits(rng, 3)} ${digits(rng, 6)}`,
      FR: () => `+33 (0)${int(rng, 1, 7)} ${digits(rng, 2)} ${digits(rng, 2)} ${digits(rng, 2)} ${digits(rng, 2)}`,
      DE: () => `030 / ${digits(rng, 3)} ${digits(rng, 3)} ${digits(rng, 2)}`,
      TR: () => `0212 ${digits(rng, 3)} ${digits(rng, 2)} ${digits(rng, 2)}`,
      IT: () => `02-${digits(rng, 8)}`,
      ZA: () => `011 ${digits(rng, 3)} ${digits(rng, 4)}`,
      NG: () => `+234 (0) 80${int(rng, 2, 9)} ${digits(rng, 3)} ${digits(rng, 4)}`,
      KE: () => `07${digits(rng, 2)}-${digits(rng, 3)}-${digits(rng, 3)}`,
    }[c]();
  },
  iban(rng) {
    const c = ibanCompact(rng, pick(rng, ['DE', 'ES', 'FR', 'NL']));
    return pick(rng, [by4(c).toLowerCase(), by4(c, '-'), c.toLowerCase()]);
  },
  ssn_us(rng) {
    return GEN.ssn_us(rng).replace(/-/g, ' ');
  },
  email(rng, lang) {
    const v = GEN.email(rng, lang);
    return v.replace('@', `+${pick(rng, ['news', 'shop', 'work'])}@`);
  },
  nie(rng) {
    const v = GEN.nie(rng).replace(/-/g, '');
    return `${v[0]} ${v.slice(1, 8)} ${v[8]}`;
  },
  dni_nif(rng) {
    return GEN.dni_nif(rng).replace(/[A-Z]$/, (x) => x.toLowerCase());
  },
};

// Things that look like identifiers and are not.
export const LOOKALIKE = {
  date: (rng) =>
    pick(rng, [
      `${int(rng, 2019, 2025)}-${pad(int(rng, 1, 12), 2)}-${pad(int(rng, 1, 28), 2)}`,
      `${pad(int(rng, 1, 28), 2)}/${pad(int(rng, 1, 12), 2)}/${int(rng, 2019, 2025)}`,
      `${pad(int(rng, 1, 28), 2)}.${pad(int(rng, 1, 12), 2)}.${int(rng, 2019, 2025)}`,
    ]),
  timestamp: (rng) =>
    `${int(rng, 2022, 2025)}-${pad(int(rng, 1, 12), 2)}-${pad(int(rng, 1, 28), 2)}T${pad(int(rng, 0, 23), 2)}:${pad(int(rng, 0, 59), 2)}:${pad(int(rng, 0, 59), 2)}.${digits(rng, 3)}Z`,
  epoch: (rng) => String(int(rng, 1600000000, 1760000000)) + (rng() < 0.5 ? digits(rng, 3) : ''),
  version: (rng) => `${int(rng, 0, 12)}.${int(rng, 0, 40)}.${int(rng, 0, 99)}`,
  build: (rng) => `10.0.${int(rng, 17000, 22631)}.${int(rng, 100, 4000)}`,
  order: (rng) =>
    pick(rng, [
      `#${digits(rng, 9)}`,
      `ORD-${int(rng, 2020, 2025)}-${digits(rng, 6)}`,
      `INV-${digits(rng, 8)}`,
      `#${digits(rng, 6)}`,
    ]),
  uuid: (rng) => [8, 4, 4, 4, 12].map((n) => alnum(rng, n, '0123456789abcdef')).join('-'),
  sha: (rng) => alnum(rng, pick(rng, [40, 64, 32]), '0123456789abcdef'),
  commit: (rng) => alnum(rng, 7, '0123456789abcdef'),
  ip: (rng) => `${int(rng, 10, 223)}.${int(rng, 0, 255)}.${int(rng, 0, 255)}.${int(rng, 1, 254)}`,
  amount: (rng) =>
    pick(rng, [
      `${int(rng, 1, 999)}.${digits(rng, 3)},${digits(rng, 2)}`,
      `${int(rng, 1, 999)},${digits(rng, 3)}.${digits(rng, 2)}`,
      `${int(rng, 1, 99999)}.${digits(rng, 2)}`,
    ]),
  percent: (rng) => `${int(rng, 1, 99)}.${int(rng, 0, 9)}%`,
  time: (rng) => `${pad(int(rng, 0, 23), 2)}:${pad(int(rng, 0, 59), 2)}:${pad(int(rng, 0, 59), 2)}`,
  isbn: (rng) => `978-${int(rng, 0, 9)}-${digits(rng, 2)}-${digits(rng, 6)}-${int(rng, 0, 9)}`,
  badCard: (rng) => {
    const b = '4' + digits(rng, 14);
    const bad = (Number(ck.luhnCheck(b)) + int(rng, 1, 9)) % 10;
    return by4(b + bad);
  },
  badIban: (rng) => {
    const c = ibanCompact(rng, 'DE');
    const bad = c.slice(0, 2) + pad((Number(c.slice(2, 4)) + int(rng, 1, 50)) % 97 || 1, 2) + c.slice(4);
    return ck.ibanValid(bad) ? 'DE00' + c.slice(4) : by4(bad);
  },
  badDni: (rng) => {
    const n = digits(rng, 8);
    const good = ck.dniLetter(n);
    return (
      n +
      pick(
        rng,
        [...'TRWAGMYFPDXBNJZSQVHLCKE'].filter((x) => x !== good),
      )
    );
  },
  port: (rng) => `localhost:${int(rng, 1024, 65535)}`,
  zip4: (rng) => `${pad(int(rng, 1000, 99950), 5)}-${pad(int(rng, 1, 9999), 4)}`,
  figures: (rng) => Array.from({ length: int(rng, 6, 12) }, () => int(rng, 100, 9999)).join(' '),
  thousands: (rng) => `${int(rng, 1, 999)}.${digits(rng, 3)}.${digits(rng, 3)}`,
  file: (rng) =>
    `${pick(rng, ['src/', 'debian/patches/', 'tests/'])}${pick(rng, ['auth', 'token', 'passwd', 'secret', 'credential'])}${pick(rng, ['-helper', '_util', '-cache', ''])}.${pick(rng, ['c', 'h', 'py', 'patch', 'scm', 'md'])}`,
  count: (rng) => `${int(rng, 1000, 99999999)}`,
};
