// @ts-check
// Which evidence makes a person: the decision of the person pass, as tables of rows, each with
// examples of what it finds or keeps (the tests hold every example, and hold each row to at
// least one example that comes out otherwise without it). A candidate is a run of capitalised words (reader.js) and the words of it taken
// for the name, with the evidence read around them (evidence.js).
//
//   1. A run rule that holds ends the run: no person, and no later mention of it either.
//   2. Otherwise a name rule of the kind `never` that holds ends it the same way.
//   3. Otherwise it is a person when a `person` rule holds and no `not` rule does; when none
//      holds, or a `not` rule does, it is left for later: it becomes a person where the text
//      shows the same words as a name in full elsewhere (a later mention), if it is looked for.
//
// Examples are [language, text, what the pass finds there as persons].

import { SAINTS } from './cues.js';
import { colonBefore, MEDIUM, NONE, STRONG, WEAK } from './evidence.js';

/**
 * @typedef {import('./evidence.js').Evidence} Evidence
 * @typedef {[string, string, string[]]} Example
 * @typedef {{ why: string, when: (c: any) => boolean, examples: Example[] }} Row
 */

// Rules on the whole run, before a name is cut out of it. `r`: { s, run, tokens } with each
// token's `info`.
/** @type {Row[]} */
export const RUN_RULES = [
  {
    why: 'a word in capitals alone that no list of names holds, without a colon before it: a log level, a heading',
    when: (r) =>
      r.tokens.length === 1 &&
      r.tokens[0].info.upper &&
      !r.tokens[0].info.named &&
      !colonBefore(r.s.text, r.run.start, 48),
    examples: [
      ['en', '2024-05-01 12:00 WARN disk almost full', []],
      ['en', 'Thanks,\nZQUARDT', []],
    ],
  },
  {
    why: 'a word of a company, a team, an organisation or a street among its words',
    when: (r) => r.tokens.some((t) => t.info.org || t.info.street),
    examples: [
      ['en', 'Hope Street Studios opens on Monday.', []],
      ['en', 'Storm Ciarán hit the coast at dawn.', []],
      ['en', 'We met at Wembley Stadium.', []],
      ['en', 'The Marketing Team met in March.', []],
      ['fr', 'La Société Générale ouvre une agence à Lyon.', []],
      ['it', "La Banca d'Italia ha sede a Roma.", []],
      ['pt', 'O Banco de Portugal fica em Lisboa.', []],
    ],
  },
  {
    why: 'an ampersand beside it: a firm of partners, unless given names stand on both sides (a couple)',
    when: (r) => r.s.ampersandBeside(r.run.start, r.run.end, r.tokens[0].raw),
    examples: [
      ['en', 'We bought it at Marks & Spencer.', []],
      ['en', 'The audit was done by Ernst & Young.', []],
    ],
  },
  {
    why: 'a saint’s name opening it: a church, a town, a street',
    when: (r) => r.tokens.length >= 2 && SAINTS.has(r.tokens[0].info.f),
    examples: [
      ['es', 'El funeral será en la iglesia de San Juan el Real.', []],
      ['pt', 'A cerimônia será em São Paulo.', []],
    ],
  },
  {
    why: 'a lower-case word for a company, a shop or a venue right before or after it',
    when: (r) => r.s.orgBeside(r.run.start, r.run.end),
    examples: [
      ['it', 'La lite è scoppiata nel bar Da Gino ieri sera.', []],
      ['en', 'Two men were arguing outside the Queen Victoria pub.', []],
      ['pt', 'Meu cunhado recomenda o escritório Pinheiro Neto.', []],
    ],
  },
  {
    why: 'a legal form after it: a company',
    when: (r) => r.s.legalFormAfter(r.run.end),
    examples: [
      ['it', 'Cedente: Barilla Logistica S.p.A.', []],
      ['it', 'Il fornitore è Ferrero S.p.A. di Alba.', []],
      ['de', 'Absender: Hornbach Baumarkt AG', []],
    ],
  },
  {
    why: 'a year or a span of years after it on its line: a CV’s employer or job title',
    when: (r) => r.s.yearsAfter(r.run.end),
    examples: [
      ['en', 'UX Designer, Sainsbury (2016–2020), reporting to the lead', []],
      ['fr', 'Stagiaire, Thales (2017)', []],
    ],
  },
  {
    why: 'an acronym closing it: an organisation',
    when: (r) => {
      const last = r.tokens[r.tokens.length - 1].info;
      return r.tokens.length >= 2 && last.upper && !last.named && last.length <= 5 && !r.tokens[0].info.upper;
    },
    examples: [['pt', 'Prof. Miguel Athayde, Nova SBE', ['Miguel Athayde']]],
  },
  {
    why: 'a street type before it, with nothing but lower-case words between',
    when: (r) => r.s.streetBefore(r.run.start, r.lineStart),
    examples: [['es', 'la calle de Rosa Chacel estaba cortada', []]],
  },
];

// Rules on the name, in three kinds. `e`: its Evidence.
/** @type {(Row & { kind: 'never' | 'person' | 'not' })[]} */
export const NAME_RULES = [
  {
    kind: 'never',
    why: 'a single word in capitals with no label, list, column of names, sign-off or title for it',
    when: (e) => e.wn === 1 && e.allUpper && e.tier < STRONG,
    examples: [
      ['en', 'Hi JENKINS, please rerun the job', []],
      ['en', 'Full name: THABO NKOSI', ['THABO NKOSI']],
    ],
  },
  {
    kind: 'person',
    why: 'a strong cue (a label, a list, an address after it, a column of names, a sign-off above it, a title) and a word that may be a name',
    when: (e) => e.tier === STRONG && (e.nameLike + e.lex >= 1 || e.allUpper),
    examples: [
      ['en', 'Please ask Mr Okonkwo to sign.', ['Okonkwo']],
      ['en', 'From: Kwame Mensah <kwame@example.org>', ['Kwame Mensah']],
      ['en', 'Attendees: Otieno, Achieng Odhiambo, Chinedu Okafor', ['Otieno', 'Achieng Odhiambo', 'Chinedu Okafor']],
      ['en', 'Best regards,\nAchieng Odhiambo', ['Achieng Odhiambo']],
      ['en', 'name,city\nZanele Dlamini,Durban', ['Zanele Dlamini']],
      ['en', 'Reviewed-by: K. Moloi', ['K. Moloi']],
      ['es', 'Estimada Sra. Etxeberria:', ['Etxeberria']],
      ['es', 'Nombre y apellidos: Iñaki Goikoetxea Arrieta', ['Iñaki Goikoetxea Arrieta']],
      ['es', 'Un saludo,\nNúria Puig i Serra', ['Núria Puig i Serra']],
      ['fr', 'Bonjour Mme Lefèvre,', ['Lefèvre']],
      ['fr', 'Prénom : Inès', ['Inès']],
      ['fr', 'Cordialement,\nCamille Girard', ['Camille Girard']],
      ['de', 'Sehr geehrter Herr Schäfer,', ['Schäfer']],
      ['de', 'Vorname: Lukas', ['Lukas']],
      ['de', 'Mit freundlichen Grüßen\nJonas Wolf', ['Jonas Wolf']],
      ['it', 'Gentile Sig.ra Bianchi,', ['Bianchi']],
      ['it', 'Il dott. Rossi ha firmato.', ['Rossi']],
      ['it', 'Cognome: Esposito', ['Esposito']],
      ['it', 'Cordiali saluti,\nMatteo Greco', ['Matteo Greco']],
      ['pt', 'Olá Sr. Ferreira,', ['Ferreira']],
      ['pt', 'Nome: João Pedro Santos', ['João Pedro Santos']],
      ['pt', 'Atenciosamente,\nRicardo Almeida', ['Ricardo Almeida']],
      ['en', 'PATIENT SURNAME: FITZPATRICK', ['FITZPATRICK']],
      ['en', 'NEXT OF KIN: OYELARAN, FOLASADE', ['OYELARAN, FOLASADE']],
      ['en', 'Hyun-woo Park  2:14 PM\nsure, after lunch', ['Hyun-woo Park']],
      ['en', 'We used their lawyer again.\n— Sue', ['Sue']],
      ['en', 'Statement taken by PC Louise Hammond.', ['Louise Hammond']],
      ['es', 'Gracias por el enlace. Un saludo,\nRaquel', ['Raquel']],
      ['fr', 'Réceptionné par : A. Vercheval', ['A. Vercheval']],
      ['de', 'Aufgenommen von PHK Stefanie Lorenz.', ['Stefanie Lorenz']],
      ['it', 'GENITORE: DE ROSA, VINCENZO', ['DE ROSA, VINCENZO']],
      ['nl', 'Handtekening ontvanger: B. Hoogendoorn', ['B. Hoogendoorn']],
      ['nl', 'Met vriendelijke groet,\nKees de Vries', ['Kees de Vries']],
      ['pl', 'Curriculum - Tobiasz Wrzesniewski', ['Tobiasz Wrzesniewski']],
      ['pl', 'Nabywca: Katarzyna Wójcik', ['Katarzyna Wójcik']],
      ['pl', 'Pozdrawiam,\nGosia', ['Gosia']],
    ],
  },
  {
    kind: 'person',
    why: 'a medium cue (a greeting, a sign-off on the line, a kin word, a chat speaker’s place) and words that all read as names',
    when: (e) => e.tier === MEDIUM && e.nameLike === e.wn && e.nameLike >= 1,
    examples: [
      ['en', 'Dear Wanjiru,', ['Wanjiru']],
      ['en', 'her son Tunde will attend', ['Tunde']],
      ['en', 'Thanks, Siobhan', ['Siobhan']],
      ['es', 'su hija Uxía firmará mañana', ['Uxía']],
      ['es', 'Mireia (soporte): hola, ¿en qué te ayudo?', ['Mireia']],
      ['en', '[09:41] Rosalind Achterberg: ok', ['Rosalind Achterberg']],
      ['en', 'Tobiasz Wrzesniewski\nSenior Data Engineer', ['Tobiasz Wrzesniewski']],
      ['it', 'Lo annunciano i figli Salvatore e Angela.', ['Salvatore', 'Angela']],
      ['nl', 'Wij nemen afscheid van onze lieve man, echtgenoot van Tjitske Hoekstra', ['Tjitske Hoekstra']],
    ],
  },
  {
    kind: 'person',
    why: 'a weak cue ("according to", "with", "X said", a given name joined to another) and words that read as names, one of them in a list of names',
    when: (e) =>
      e.tier === WEAK &&
      e.nameLike === e.wn &&
      (e.lex >= 1 || e.wn >= 2) &&
      !(e.wn === 1 && e.sentenceInitial && e.one.common && !e.joinedBy),
    examples: [
      ['en', 'according to Priya Raman, the fix is ready', ['Priya Raman']],
      ['es', 'según Xabier Otegi, el pago llegó', ['Xabier Otegi']],
      ['es', 'Marta y Jordi firmaron.', ['Marta', 'Jordi']],
      ['fr', 'selon Jean-Baptiste Moreau, le contrat est signé', ['Jean-Baptiste Moreau']],
      ['de', 'laut Hannah Becker ist alles bereit', ['Hannah Becker']],
      ['it', 'secondo Giulia Ricci il pagamento è arrivato', ['Giulia Ricci']],
      ['pt', 'segundo Ana Sousa, o contrato está pronto', ['Ana Sousa']],
      ['es', 'Me llamo Uxue Garmendia y no me llega la factura', ['Uxue Garmendia']],
      ['es', 'como explicó Garazi Arrizabalaga ayer', ['Garazi Arrizabalaga']],
      ['fr', "j'étais avec Maëlys Kerbrat au guichet", ['Maëlys Kerbrat']],
      ['pt', 'Chamo-me Rui Lopes e a fatura veio em dobro', ['Rui Lopes']],
      ['pt', 'falei com o Gonçalo Bettencourt ontem', ['Gonçalo Bettencourt']],
      ['it', 'ho parlato con Nives Scarpellini di Generali', ['Nives Scarpellini']],
      ['en', 'Bartholomew "Bart" Quigley merged the fix', ['Bartholomew "Bart" Quigley']],
      ['en', 'Nurse Practitioner Chiara Benedetti will call', ['Chiara Benedetti']],
      ['de', 'Grüß Sabine Müller-Hoffmann von mir!', ['Sabine Müller-Hoffmann']],
      ['es', 'Nerea & Iñaki\nos invitan a su boda', ['Nerea', 'Iñaki']],
    ],
  },
  {
    kind: 'person',
    why: 'no cue: two or more words that read as names, one of them in a list of names, outside a heading',
    when: (e) =>
      e.tier === NONE &&
      e.wn >= 2 &&
      e.nameLike === e.wn &&
      e.lex >= 1 &&
      !e.heading &&
      !(e.allUpper && e.strongWords < 2 && e.lex < 2),
    examples: [
      ['en', 'The deed names Anna van der Merwe as buyer.', ['Anna van der Merwe']],
      ['en', "Sean O'Brien joined the call.", ["Sean O'Brien"]],
      ['en', 'We spoke with Mehmet Yılmaz yesterday.', ['Mehmet Yılmaz']],
      ['es', 'El comprador es Marta Vidal Roca.', ['Marta Vidal Roca']],
      ['en', 'Quarterly Review Meeting Notes', []],
    ],
  },
  {
    kind: 'person',
    why: 'no cue: initials and a word in a list of names',
    when: (e) =>
      e.tier === NONE && e.n > e.wn && e.nameLike === e.wn && e.wn >= 1 && e.lex >= 1 && !e.heading && !e.allUpper,
    examples: [['en', 'The contract lists K. Okonkwo as owner.', ['K. Okonkwo']]],
  },
  {
    kind: 'person',
    why: 'no cue: a single word in a list of names and in none of ordinary words, places or months, inside a sentence',
    when: (e) =>
      e.tier === NONE &&
      e.wn === 1 &&
      e.n === 1 &&
      e.strongWords === 1 &&
      !e.sentenceInitial &&
      !e.heading &&
      !e.placeBefore &&
      !e.notPersonAfter,
    examples: [
      ['en', 'Our accounts team says Kwabena billed it twice.', ['Kwabena']],
      ['en', 'I flew to Victoria and then to Jordan.', []],
    ],
  },
  {
    kind: 'not',
    why: 'a single word without a strong or medium cue that names a place, or that what follows says is a thing',
    when: (e) => e.wn === 1 && e.tier < MEDIUM && (e.one.place || e.notPersonAfter),
    examples: [
      ['en', 'Jordan is a country in the Middle East.', []],
      ['es', 'Rosario es una ciudad de Argentina.', []],
    ],
  },
  {
    kind: 'not',
    why: 'a single word without a strong cue after an article: a thing ("the Jenkins job")',
    when: (e) => e.wn === 1 && e.tier < STRONG && e.articleBefore,
    examples: [
      ['en', 'Anyone seen the Jenkins job fail again?', []],
      ['en', 'I drove the Giulia yesterday.', []],
      ['en', 'He bought a Tesla last year.', []],
    ],
  },
  {
    kind: 'not',
    why: 'a single word without a strong or medium cue in a table column that does not name people',
    when: (e) => e.wn === 1 && e.tier < MEDIUM && e.inTable,
    examples: [['en', 'id,city\n4,Bradford', []]],
  },
];

export const PERSON = 'person';
export const LATER = 'later';
const NEVER = 'never';

/** @param {Evidence} e */
export function decide(e) {
  for (const r of NAME_RULES) if (r.kind === 'never' && r.when(e)) return NEVER;
  if (!NAME_RULES.some((r) => r.kind === 'person' && r.when(e))) return LATER;
  if (NAME_RULES.some((r) => r.kind === 'not' && r.when(e))) return LATER;
  return PERSON;
}
