// A generated corpus of forms, CSV exports and letters, labelled with the persons and the
// postal addresses in them. Names come from small pools of many origins written for this
// benchmark (not from the lexicons the service uses), so that a name outside any list is as
// common here as it is in real forms.
import { makeRng, pick } from './values.mjs';

const GIVEN = {
  es: ['Lucía', 'Jordi', 'Itziar', 'Xoán', 'Begoña', 'Aitor', 'Núria', 'Uxía', 'Álvaro', 'Rocío', 'Iñigo', 'Montse'],
  fr: ['Camille', 'Gaëlle', 'Théo', 'Loïc', 'Aurélie', 'Mathis', 'Océane', 'Yannick'],
  de: ['Jürgen', 'Anneliese', 'Lukas', 'Heike', 'Maximilian', 'Svenja', 'Torsten', 'Ilse'],
  it: ['Giulia', 'Salvatore', 'Chiara', 'Gianmarco', 'Ludovica', 'Carmine', 'Ilaria', 'Pasquale'],
  pt: ['João', 'Leonor', 'Gonçalo', 'Inês', 'Tiago', 'Matilde', 'Rui', 'Beatriz'],
  en: ['Oliver', 'Siobhan', 'Callum', 'Megan', 'Harrison', 'Bethany', 'Declan', 'Imogen'],
  tr: ['Elif', 'Mehmet', 'Zeynep', 'Oğuz', 'Ayşegül', 'Burak', 'Gökhan', 'Şebnem'],
  za: ['Thabo', 'Lerato', 'Sipho', 'Nokuthula', 'Johan', 'Marike', 'Bongani', 'Ayanda'],
  ng: ['Chinedu', 'Ngozi', 'Babatunde', 'Aisha', 'Emeka', 'Funmilayo', 'Musa', 'Chiamaka'],
  ke: ['Wanjiku', 'Kamau', 'Achieng', 'Kiprono', 'Njeri', 'Otieno', 'Chebet', 'Mwangi'],
  other: ['Wei', 'Priya', 'Hiroshi', 'Fatima', 'Dmitri', 'Agnieszka', 'Nguyen', 'Sven', 'Omar', 'Ingrid'],
};
const FAMILY = {
  es: [
    'Vidal Roca',
    'Puig i Serra',
    'Etxeberria Goikoetxea',
    'Castro Otero',
    'Fernández de la Torre',
    'Iglesias Prado',
    'Arrieta',
    'Vilariño Rey',
  ],
  fr: ['Lefèvre', 'Girard', 'Moreau-Lambert', 'Diallo', 'Nguyen', 'de La Fontaine', 'Benali', 'Rousseau'],
  de: ['Müller', 'Schäfer', 'von Arnim', 'Krüger', 'Öztürk', 'Weiß', 'Zimmermann', 'Nowak'],
  it: ['Bianchi', 'Esposito', 'De Luca', 'Ferraro', 'Russo', 'Marchetti', 'Lo Bianco', 'Colombo'],
  pt: ['da Silva', 'Gonçalves', 'Ferreira Nunes', 'dos Santos', 'Carvalho', 'Pereira', 'Sousa', 'Almeida'],
  en: ["O'Brien", 'MacLeod', 'Thornton', 'Hughes', 'Patel', 'Ashworth', 'Fitzgerald', 'Okafor'],
  tr: ['Yılmaz', 'Kaya', 'Demir', 'Şahin', 'Çelik', 'Aydın', 'Öztürk', 'Arslan'],
  za: ['Nkosi', 'Mokoena', 'van der Merwe', 'Botha', 'Khumalo', 'Dlamini', 'Pretorius', 'Ndlovu'],
  ng: ['Okeke', 'Adeyemi', 'Balogun', 'Nwachukwu', 'Abubakar', 'Okonkwo', 'Ogunleye', 'Eze'],
  ke: ['Kariuki', 'Odhiambo', 'Mutua', 'Wafula', 'Kiprotich', 'Njoroge', 'Chelimo', 'Ouma'],
  other: ['Zhang', 'Sharma', 'Tanaka', 'Al-Sayed', 'Volkov', 'Kowalska', 'Van An', 'Lindqvist', 'Haddad', 'Johansen'],
};

const STREETS = {
  es: [
    (r) =>
      `Calle ${pick(r, ['Mayor', 'de Alcalá', 'del Carmen', 'de la Paz'])}, ${n(r, 200)}, ${n(r, 8)}º ${pick(r, ['A', 'B', 'C', 'izda.', 'dcha.'])}`,
    (r) => `Carrer de ${pick(r, ['Verdi', 'Balmes', 'Mallorca', 'Sants'])} ${n(r, 300)}`,
    (r) => `Avda. de ${pick(r, ['la Constitución', 'Andalucía', 'Europa'])}, ${n(r, 90)}`,
    (r) => `Rúa do ${pick(r, ['Franco', 'Villar', 'Hórreo'])} ${n(r, 80)}`,
  ],
  esTown: ['28013 Madrid', '08012 Barcelona', '48001 Bilbao', '15705 Santiago de Compostela', '41003 Sevilla'],
  fr: [
    (r) =>
      `${n(r, 120)} ${pick(r, ['rue de la Paix', 'avenue Victor Hugo', 'boulevard Voltaire', 'rue des Lilas', 'allée des Tilleuls'])}`,
  ],
  frTown: ['75011 Paris', '69003 Lyon', '31000 Toulouse', '44000 Nantes', '13001 Marseille'],
  de: [
    (r) =>
      `${pick(r, ['Lindenstraße', 'Goethestr.', 'Am Markt', 'Schillerplatz', 'Berliner Straße', 'Rosenweg'])} ${n(r, 90)}`,
  ],
  deTown: ['10115 Berlin', '80331 München', '50667 Köln', '20095 Hamburg', '01099 Dresden'],
  it: [
    (r) =>
      `${pick(r, ['Via Garibaldi', 'Viale Europa', 'Piazza Dante', 'Corso Italia', 'Via dei Mille'])} ${n(r, 150)}`,
  ],
  itTown: ['00184 Roma', '20121 Milano', '50122 Firenze', '10121 Torino', '80132 Napoli'],
  pt: [
    (r) =>
      `${pick(r, ['Rua Augusta', 'Avenida da Liberdade', 'Rua de Santa Catarina', 'Travessa do Carmo'])}, ${n(r, 300)}`,
  ],
  ptTown: ['1100-053 Lisboa', '4000-447 Porto', '3000-150 Coimbra', '4700-320 Braga'],
  en: [
    (r) =>
      `${n(r, 250)} ${pick(r, ['Station Road', 'Church Lane', 'Maple Avenue', 'Victoria Street', 'Oakwood Drive', 'Mill Close'])}`,
  ],
  enTown: ['Leeds LS1 4AP', 'Bristol BS1 5TR', 'Manchester M1 3HE', 'Cardiff CF10 1AA'],
  tr: [(r) => `${pick(r, ['Atatürk', 'Bağdat', 'İstiklal', 'Cumhuriyet'])} Caddesi No: ${n(r, 300)} D: ${n(r, 20)}`],
  trTown: ['34710 Kadıköy/İstanbul', '06690 Çankaya/Ankara', '35210 Konak/İzmir'],
  za: [(r) => `${n(r, 150)} ${pick(r, ['Jacaranda Street', 'Protea Road', 'Long Street', 'Kloof Avenue'])}`],
  zaTown: ['Cape Town 8001', 'Johannesburg 2001', 'Durban 4001', 'Pretoria 0002'],
  ng: [
    (r) => `${n(r, 60)} ${pick(r, ['Awolowo Road', 'Adeola Odeku Street', 'Allen Avenue', 'Herbert Macaulay Way'])}`,
  ],
  ngTown: ['Ikeja, Lagos', 'Wuse II, Abuja', 'Victoria Island, Lagos'],
  ke: [
    (r) => `P.O. Box ${n(r, 90000)}-00${pick(r, ['100', '200', '600'])}`,
    (r) => `${n(r, 200)} ${pick(r, ['Ngong Road', 'Moi Avenue', 'Kenyatta Avenue'])}`,
  ],
  keTown: ['Nairobi', 'Nairobi 00100', 'Mombasa 80100'],
};

const n = (r, max) => 1 + Math.floor(r() * max);

function name(r, lang, { upper = false, title = null } = {}) {
  const origin = r() < 0.7 ? lang : pick(r, Object.keys(GIVEN));
  let v = `${pick(r, GIVEN[origin])} ${pick(r, FAMILY[origin])}`;
  if (upper) v = v.toUpperCase();
  return title ? `${title} ${v}` : v;
}

function street(r, lang) {
  return pick(r, STREETS[lang])(r);
}

const LABELS = {
  es: {
    name: 'Nombre y apellidos',
    addr: 'Domicilio',
    town: 'Población',
    title: ['Sr.', 'Sra.'],
    dear: 'Estimado/a',
    sign: 'Atentamente,',
  },
  fr: {
    name: 'Nom complet',
    addr: 'Adresse',
    town: 'Ville',
    title: ['M.', 'Mme'],
    dear: 'Madame, Monsieur',
    sign: 'Cordialement,',
  },
  de: {
    name: 'Name',
    addr: 'Anschrift',
    town: 'Ort',
    title: ['Herr', 'Frau'],
    dear: 'Sehr geehrte Damen und Herren,',
    sign: 'Mit freundlichen Grüßen',
  },
  it: {
    name: 'Nome e cognome',
    addr: 'Indirizzo',
    town: 'Città',
    title: ['Sig.', 'Sig.ra'],
    dear: 'Gentile cliente,',
    sign: 'Cordiali saluti,',
  },
  pt: {
    name: 'Nome completo',
    addr: 'Morada',
    town: 'Localidade',
    title: ['Sr.', 'Sra.'],
    dear: 'Caro cliente,',
    sign: 'Com os melhores cumprimentos,',
  },
  en: {
    name: 'Full name',
    addr: 'Address',
    town: 'Town',
    title: ['Mr', 'Ms', 'Dr'],
    dear: 'Dear Sir or Madam,',
    sign: 'Yours faithfully,',
  },
};
const LANGS = ['es', 'fr', 'de', 'it', 'pt', 'en', 'tr', 'za', 'ng', 'ke'];
const labelsOf = (lang) => LABELS[lang] ?? LABELS.en;

// A document as a list of pieces: strings, or [type, value] for a labelled value.
function form(r, lang) {
  const L = labelsOf(lang);
  const upper = r() < 0.3;
  return [
    `${pick(r, ['FORM', 'REGISTRATION', 'SOLICITUD', 'FORMULAIRE', 'ANMELDUNG', 'MODULO'])}\n${L.name}: `,
    ['person', name(r, lang, { upper })],
    `\n${L.addr}: `,
    ['address', `${street(r, lang)}, ${pick(r, STREETS[`${lang}Town`])}`],
    `\n${pick(r, ['Tel', 'Phone', 'Teléfono', 'Téléphone'])}: 6${n(r, 89999999) + 10000000}\n`,
  ];
}

function csv(r, lang) {
  const d = pick(r, [',', ';', '\t']);
  const head = pick(r, [
    ['name', 'city', 'plan'],
    ['nombre', 'ciudad', 'plan'],
    ['nom', 'ville', 'offre'],
    ['Name', 'Ort', 'Tarif'],
    ['nome', 'città', 'piano'],
    ['customer_name', 'city', 'tier'],
  ]);
  const pieces = [head.join(d) + '\n'];
  for (let i = 0; i < 3; i++) {
    pieces.push(['person', name(r, lang)]);
    pieces.push(
      `${d}${pick(r, ['Madrid', 'Lyon', 'Köln', 'Roma', 'Porto', 'Leeds', 'Durban', 'Lagos', 'Nairobi'])}${d}${pick(r, ['Pro', 'Basic', 'Team'])}\n`,
    );
  }
  return pieces;
}

function csvWithAddress(r, lang) {
  const d = pick(r, [',', ';']);
  const pieces = [['full_name', 'address', 'postcode'].join(d) + '\n'];
  for (let i = 0; i < 3; i++) {
    pieces.push(
      ['person', name(r, lang)],
      d,
      ['address', `"${street(r, lang)}"`],
      `${d}${pick(r, STREETS[`${lang}Town`]).split(/[ ,]/)[0]}\n`,
    );
  }
  return pieces;
}

function letter(r, lang) {
  const L = labelsOf(lang);
  const title = pick(r, L.title);
  const to = name(r, lang);
  return [
    ['person', `${title} ${to}`],
    '\n',
    ['address', street(r, lang)],
    '\n',
    ['address', pick(r, STREETS[`${lang}Town`])],
    `\n\n${L.dear}\n\n${pick(r, [
      'We confirm receipt of your documents. The signed copy will follow by post.',
      'Le confirmamos la recepción de su solicitud.',
      'Nous accusons réception de votre dossier.',
      'Wir bestätigen den Eingang Ihrer Unterlagen.',
      'Confermiamo la ricezione della sua richiesta.',
      'Confirmamos a receção do seu pedido.',
    ])}\n\n${L.sign}\n`,
    ['person', name(r, lang)],
    '\n',
  ];
}

function assemble(pieces, kind, lang) {
  let text = '';
  const spans = [];
  for (const p of pieces) {
    if (typeof p === 'string') text += p;
    else {
      spans.push({ start: text.length, end: text.length + p[1].length, type: p[0] });
      text += p[1];
    }
  }
  return { lang, kind, text, spans, lookalikes: [] };
}

export function buildGenerated(seed = 4242, perKind = 30) {
  const r = makeRng(seed);
  const docs = [];
  for (let i = 0; i < perKind; i++) {
    const lang = LANGS[i % LANGS.length];
    docs.push(assemble(form(r, lang), 'form', lang));
    docs.push(assemble(csv(r, lang), 'csv', lang));
    docs.push(assemble(csvWithAddress(r, lang), 'csv', lang));
    docs.push(assemble(letter(r, lang), 'letter', lang));
  }
  return docs;
}
