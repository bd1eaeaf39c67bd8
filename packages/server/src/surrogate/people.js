// @ts-check
// Fake person names and postal addresses for the model tiers' findings. The
// locale is guessed from the original's letters and words so that a Turkish name
// becomes a Turkish-sounding one; the number of name parts and the letter case
// (Title, UPPER) are kept.

const NAMES = {
  es: {
    first: ['Lucía', 'Marta', 'Javier', 'Pablo', 'Carmen', 'Andrés', 'Elena', 'Sergio'],
    last: ['Navarro', 'Romero', 'Ortega', 'Delgado', 'Castro', 'Serrano', 'Molina', 'Iglesias'],
  },
  en: {
    first: ['Oliver', 'Grace', 'Henry', 'Chloe', 'Ethan', 'Hannah', 'Lucas', 'Megan'],
    last: ['Turner', 'Hughes', 'Parker', 'Bennett', 'Foster', 'Reed', 'Collins', 'Ward'],
  },
  fr: {
    first: ['Camille', 'Julien', 'Manon', 'Théo', 'Inès', 'Hugo', 'Léa', 'Antoine'],
    last: ['Lefèvre', 'Girard', 'Bonnet', 'Mercier', 'Faure', 'Rousseau', 'Blanc', 'Garnier'],
  },
  de: {
    first: ['Lukas', 'Hannah', 'Jonas', 'Lea', 'Felix', 'Marie', 'Paul', 'Sophie'],
    last: ['Becker', 'Hoffmann', 'Schäfer', 'Koch', 'Richter', 'Wolf', 'Neumann', 'Krüger'],
  },
  tr: {
    first: ['Elif', 'Mehmet', 'Zeynep', 'Emre', 'Ayşe', 'Burak', 'Selin', 'Can'],
    last: ['Demir', 'Şahin', 'Çelik', 'Aydın', 'Öztürk', 'Arslan', 'Doğan', 'Kılıç'],
  },
  it: {
    first: ['Giulia', 'Marco', 'Chiara', 'Luca', 'Francesca', 'Matteo', 'Sara', 'Davide'],
    last: ['Bianchi', 'Colombo', 'Ricci', 'Marino', 'Greco', 'Bruno', 'Gallo', 'Conti'],
  },
  za: {
    first: ['Thabo', 'Lerato', 'Sipho', 'Naledi', 'Johan', 'Annelie', 'Bongani', 'Zanele'],
    last: ['Nkosi', 'Mokoena', 'van der Merwe', 'Botha', 'Khumalo', 'Mahlangu', 'Pretorius', 'Ndlovu'],
  },
  ng: {
    first: ['Chinedu', 'Ngozi', 'Tunde', 'Amaka', 'Emeka', 'Funmilayo', 'Ibrahim', 'Yetunde'],
    last: ['Okeke', 'Adeyemi', 'Balogun', 'Eze', 'Nwosu', 'Okafor', 'Bello', 'Adebayo'],
  },
  ke: {
    first: ['Wanjiku', 'Kamau', 'Achieng', 'Otieno', 'Njeri', 'Kiprono', 'Akinyi', 'Mwangi'],
    last: ['Kariuki', 'Odhiambo', 'Mutua', 'Wafula', 'Chebet', 'Kimani', 'Njoroge', 'Ouma'],
  },
};

const STREETS = {
  es: {
    kinds: ['Calle', 'Avenida', 'Plaza', 'Paseo'],
    names: ['del Olmo', 'de la Luna', 'Mayor', 'de los Tilos'],
    cities: ['28014 Madrid', '08013 Barcelona', '41003 Sevilla', '46002 Valencia'],
    numberFirst: false,
  },
  en: {
    kinds: ['Street', 'Road', 'Lane', 'Avenue'],
    names: ['Maple', 'Station', 'Mill', 'Church'],
    cities: ['Leeds LS1 4AP', 'Bristol BS1 5TR', 'Springfield, IL 62704', 'Portland, OR 97205'],
    numberFirst: true,
  },
  fr: {
    kinds: ['rue', 'avenue', 'boulevard', 'place'],
    names: ['des Lilas', 'Victor Hugo', 'de la Paix', 'du Moulin'],
    cities: ['75011 Paris', '69003 Lyon', '31000 Toulouse', '44000 Nantes'],
    numberFirst: true,
  },
  de: {
    kinds: ['straße', 'weg', 'allee', 'platz'],
    names: ['Linden', 'Garten', 'Berg', 'Schiller'],
    cities: ['10115 Berlin', '80331 München', '50667 Köln', '20095 Hamburg'],
    numberFirst: false,
    glue: true,
  },
  tr: {
    kinds: ['Sokak', 'Caddesi', 'Bulvarı'],
    names: ['Lale', 'Çınar', 'Atatürk', 'Gül'],
    cities: ['34710 Kadıköy/İstanbul', '06690 Çankaya/Ankara', '35210 Konak/İzmir'],
    numberFirst: false,
    noLabel: true,
  },
  it: {
    kinds: ['Via', 'Viale', 'Piazza', 'Corso'],
    names: ['Garibaldi', 'dei Mille', 'Dante', 'delle Rose'],
    cities: ['00184 Roma', '20121 Milano', '50122 Firenze', '10121 Torino'],
    numberFirst: false,
  },
  za: {
    kinds: ['Street', 'Road', 'Avenue', 'Drive'],
    names: ['Jacaranda', 'Protea', 'Long', 'Kloof'],
    cities: ['Cape Town 8001', 'Johannesburg 2001', 'Durban 4001', 'Pretoria 0002'],
    numberFirst: true,
  },
  ng: {
    kinds: ['Street', 'Road', 'Close', 'Crescent'],
    names: ['Adeola', 'Awolowo', 'Bode Thomas', 'Okpara'],
    cities: ['Ikeja, Lagos', 'Wuse II, Abuja', 'Port Harcourt, Rivers', 'Enugu'],
    numberFirst: true,
  },
  ke: {
    kinds: ['Road', 'Avenue', 'Lane', 'Street'],
    names: ['Ngong', 'Moi', 'Kenyatta', 'Muthaiga'],
    cities: ['Nairobi 00100', 'Mombasa 80100', 'Kisumu 40100', 'Nakuru 20100'],
    numberFirst: false,
  },
};

function pick(rng, list) {
  return list[Math.floor(rng() * list.length) % list.length];
}

function guessLocale(s) {
  const t = s.toLowerCase();
  if (/[ğışç]|sokak|cadde|mahalle|bulvar/.test(t)) return 'tr';
  if (/ß|straße|strasse|weg\b|allee|[äöü]/.test(t)) return 'de';
  if (/[ñ]|calle|avenida|plaza|paseo|\bc\/|[áíóú]/.test(t)) return 'es';
  if (/\brue\b|boulevard|[èêàç]|\bchemin\b/.test(t)) return 'fr';
  if (/\bvia\b|viale|piazza|corso|[ìò]/.test(t)) return 'it';
  if (/\b(?:van der|nkosi|ndlovu|dlamini|khumalo)\b|cape town|johannesburg|pretoria|durban/.test(t)) return 'za';
  if (/lagos|abuja|ikeja|\b(?:oke|ade|olu|chi|ngozi|emeka|okafor|eze)/.test(t)) return 'ng';
  if (/nairobi|mombasa|kisumu|\b(?:wa|otieno|kamau|wanjiku|odhiambo|mwangi)/.test(t)) return 'ke';
  return 'en';
}

function caseLike(model, word) {
  if (model === model.toUpperCase() && model !== model.toLowerCase()) return word.toUpperCase();
  if (model === model.toLowerCase() && model !== model.toUpperCase()) return word.toLowerCase();
  return word;
}

const TITLE =
  /^(?:dr|mr|mrs|ms|miss|sr|sra|srta|d|dña|don|doña|mme|mlle|m|herr|frau|sig|sig\.ra|bay|bayan|prof|mx)\.?$/i;

const INITIALS = 'ABCDEFGHJKLMNPRSTVW';

export function fakePerson(value, rng) {
  const loc = NAMES[guessLocale(value)];
  const parts = value.trim().split(/\s+/);
  const first = parts.findIndex((p) => !TITLE.test(p));
  const named = parts.filter((p) => !TITLE.test(p)).length;
  const used = new Set(parts.map((p) => p.toLowerCase()));
  const words = parts.map((p, i) => {
    // Titles are kept; initials stay initials.
    if (TITLE.test(p)) return p;
    if (/^[A-ZÀ-Ý]\.?$/.test(p)) return pick(rng, INITIALS) + (p.endsWith('.') ? '.' : '');
    const list = i === first && named > 1 ? loc.first : loc.last;
    // No part of the real name survives, and no fake part repeats.
    let w = pick(rng, list);
    for (let k = 0; k < 16 && used.has(w.toLowerCase()); k++) w = pick(rng, list);
    used.add(w.toLowerCase());
    return caseLike(p, w);
  });
  const lead = value.match(/^\s*/)[0];
  const trail = value.match(/\s*$/)[0];
  return lead + words.join(' ') + trail;
}

export function fakeAddress(value, rng) {
  const key = guessLocale(value);
  const loc = STREETS[key];
  const no = String(1 + Math.floor(rng() * 180));
  const kind = pick(rng, loc.kinds);
  const name = pick(rng, loc.names);
  let street;
  if (loc.glue) street = `${name}${kind} ${no}`;
  else if (loc.numberFirst) street = `${no} ${name} ${kind}`;
  else if (key === 'tr') street = `${name} ${kind} No: ${no}`;
  else street = `${kind} ${name}, ${no}`;
  if (key === 'fr') street = `${no} ${kind} ${name}`;
  // A one-line address stays one line; with a town (after a comma or a line
  // break) it gets a town of its own.
  const sep = value.includes('\n') ? '\n' : value.includes(',') ? ', ' : null;
  const out = sep ? street + sep + pick(rng, loc.cities) : street;
  return value === value.toUpperCase() && /[A-Z]/.test(value) ? out.toUpperCase() : out;
}
