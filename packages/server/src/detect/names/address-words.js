// @ts-check
import { TwoForms } from './plane.js';

// The words postal addresses are written with in the languages we read, as pattern sources: the
// types of street that stand before a street's name or after it, the words of a house, an
// estate or a rural place, of a flat or a floor, of a post-office box, and the postal codes of
// the countries whose addresses people paste. Each word is taken as written in a list, with a
// capital, and in capitals ("calle", "Calle", "CALLE"): forms in capitals are common and the
// patterns read the case of other words.

// `words` (separated by blanks; "_" stands for a blank inside a word) as one alternation of
// their forms (as written, with a capital, with capitals, in capitals), longest first, so that
// "Avda." is tried before "Av.".
export function alternation(words) {
  const all = new Set();
  for (const w of words.trim().split(/\s+/)) {
    const word = w.replaceAll('_', ' ');
    all.add(word);
    all.add(word[0].toUpperCase() + word.slice(1));
    all.add(word.replace(/(^|[ -])(\p{L})/gu, (_, a, b) => a + b.toUpperCase()));
    all.add(word.toUpperCase());
  }
  return [...all]
    .sort((a, b) => b.length - a.length)
    .map((w) => w.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&').replaceAll(' ', '[ \\u00a0]+'))
    .join('|');
}

// Types written before the street's name: "Calle Mayor", "rue de la Paix", "ul. Długa".
const BEFORE_WORDS = `
  calle c/ avda. avda avd. avenida av. av carrer c. rúa rua r. plaza pza. pza plaça praza paseo pº p.º passeig pg.
  camino camí ronda travesía travessera carretera ctra. ctra glorieta urb. urbanización polígono pol. barrio bº
  callejón cuesta pasaje rambla bulevar vía senda avinguda avgda. plazuela costanilla
  via v.le viale piazza p.za p.zza piazzale p.le corso c.so largo l.go vicolo vico strada str. lungotevere lungomare
  lungarno lungolago località loc. frazione fraz. contrada c.da borgo salita calata galleria circonvallazione traversa
  rampa piazzetta stradone fondamenta
  praça pç. travessa tv. trav. estrada alameda al. rodovia rod. beco calçada ladeira praceta viela caminho
  quadra qd. setor
  rue avenue boulevard bd bld bvd place allée allee chemin ch. impasse imp. quai cours route rte square passage
  rond-point faubourg fbg chaussée voie sentier montée cité lieu-dit hameau lotissement esplanade promenade parvis
  venelle ruelle traverse clos drève
  ul. ulica aleja al. plac pl. os. osiedle skwer rondo bulwar
  laan
`;
export const TYPE_BEFORE = alternation(BEFORE_WORDS);

// Types written after the street's name as a word of their own: "Baker Street", "Berliner Straße".
const AFTER_WORDS = `
  street st. st road rd. rd lane ln. ln avenue ave. ave drive dr. dr close court ct. ct way crescent cres. cres place pl.
  pl boulevard blvd. blvd terrace tce. tce square sq. sq parkway pkwy. pkwy highway hwy. hwy row gardens gdns grove hill
  walk mews circle cir. trail plaza park view rise green parade esplanade quay wharf yard alley chase vale heights
  broadway causeway embankment gate fields circus meadows meadow wynd brae approach villas cottages croft dene
  grange orchard ridge
  straße strasse str. weg allee platz gasse ring damm ufer chaussee
  caddesi cad. cd. sokak sokağı sok. mahallesi mah. bulvarı blv. kalea etorbidea
`;
export const TYPE_AFTER = alternation(AFTER_WORDS);

// Endings of street names written as one word: "Lindenstraße", "Prinsengracht", "Dorpsweg".
export const TYPE_ENDINGS =
  'straße|strasse|str\\.|weg|allee|platz|gasse|ring|damm|ufer|chaussee|steig|pfad|markt|graben|kamp|stieg|' +
  'straat|laan|gracht|dijk|kade|singel|plein|steeg|baan|dreef|steenweg|plantsoen|burgwal|haven|hof|vest|lei';

// Houses, estates, buildings and rural places that stand for a street where there is none:
// "Rose Cottage", "Lieu-dit La Borde", "Località Poggio", "Polígono Industrial".
const HOUSE_AFTER_LIST = `
  house cottage cottages farm hall lodge manor rectory vicarage barn mill grange villas mansions buildings tower
  towers estate business_park industrial_estate trading_estate retail_park residence hof
`;
const HOUSE_LIST = `${HOUSE_AFTER_LIST}
  quinta finca château chateau mas domaine manoir lieu-dit hameau lugar localidade località loc. frazione fraz.
  contrada c.da casale cascina podere masseria tenuta gut villa polígono pol. barrio bº urbanización urb.
  urbanização residencial résidence cité lotissement za zi zac zae zone bâtiment bât. edificio edif.
  edifício palazzo palazzina osiedle os. colonia col. conjunto condomínio cond. sítio fazenda chácara bairro
  block bloco bloque wohnpark siedlung ortsteil ot hacienda cortijo caserío pazo masía herdade zona zona_industrial
  zona_industriale zona_artigianale parque_industrial parque_empresarial área_industrial gewerbegebiet industriegebiet
  gewerbepark bedrijventerrein industrieterrein
`;
// The words of a house or an estate, and those of them written after the house's name ("Rose
// Cottage", "Wykeham House"); the others open it ("Quinta da Aveleda", "Lieu-dit La Borde").
export const HOUSE_WORDS = alternation(HOUSE_LIST);
export const HOUSE_AFTER = alternation(HOUSE_AFTER_LIST);
// The same in lower case, for a pattern read without regard to case.
export const HOUSE_HINTS = HOUSE_LIST.trim()
  .split(/\s+/)
  .map((w) => w.replaceAll('_', ' ').replace(/[.*+?^${}()|[\]\\/]/g, '\\$&'))
  .join('|');

// A flat, a floor, a door, a building's part, a kilometre of a road: what stands between a
// street and its town ("Flat 3", "cj. 51", "m. 15", "bus 3", "km 8"), with its number or letter.
export const UNIT_WORDS = alternation(`
  flat apt. apt apartment apto. apto ap. suite ste. ste unit floor fl. room lote lot plot cj. cj conj. sala andar
  piso planta pl. puerta pta. pta esc. escalera escada portal bloque blq. local int. interno scala sc. piano bât.
  bâtiment bat. escalier étage etage porte appt. appt appartement boîte bte bus m. lok. lokal mieszkanie kat daire
  d. stock whg. whg wohnung km. km parcela nave casa dpto. depto. departamento apartamento appartamento interno
  of. oficina block bloco bl. no. nº
  n.º n° nr. nr
`);

// The same that stand alone: "bajo", "links", "izq.".
export const UNIT_ALONE = alternation(`
  bajo bajos ático atico entlo. entresuelo principal pral. rdc links rechts hinterhaus vorderhaus esq. dto. dt.
  frente izq. izq izda. izda dcha. dcha andar piso planta étage etage stock og floor
`);

const BOX_WORDS =
  'apartado_de_correos apartado apdo. apdo postfach postbus casella_postale caixa_postal skrytka_pocztowa skr._poczt. boîte_postale case_postale';

// A post-office box: "P.O. Box 12", "Apartado de Correos 45", "BP 17", "CS 30012", "Postbus 2040".
export const BOX =
  '(?:P\\.?[ \\u00a0]?O\\.?[ \\u00a0]?Box|PO[ \\u00a0]BOX|P\\.O\\.[ \\u00a0]BOX|Post[ \\u00a0]Office[ \\u00a0]Box|Private[ \\u00a0]Bag|PMB|' +
  `(?:${alternation(BOX_WORDS)})|` +
  'B\\.P\\.|BP|C\\.P\\.|CS)';

// Words that never belong to a town after its postal code: how a phone, an e-mail or a country
// goes on after an address on its line, and the pronouns and courtesies a sentence after it
// opens with.
const NOT_TOWN_LIST = `
  tel tel. tél tél. telefon telephone teléfono telefone telefono tlf tlf. phone mobile mob. móvil movil handy cell cel.
  fax email e-mail mail web nif cif vat ust p.iva kvk btw nip attn contact kontakt
  spain españa germany deutschland france italia italy portugal brasil brazil nederland netherlands polska poland
  uk united ireland éire belgique belgië belgium schweiz suisse switzerland österreich austria usa mexico méxico
  argentina cedex
  we i you he she they this these our my your his their please thanks thank bitte danke wir ich sie er nous je elle
  ils vous merci noi io lui lei loro grazie eu ele ela obrigado obrigada wij ik hij zij dank ty oni dziękuję proszę yo
  gracias hello hi dear
`;
export const NOT_TOWN = alternation(NOT_TOWN_LIST);
export const NOT_TOWN_WORDS = new Set(NOT_TOWN_LIST.trim().split(/\s+/));

// Honorifics and the words of a company's legal form: a part of a block that they open, or hold,
// names a person or a company, not a place.
export const PERSON_OR_COMPANY = new TwoForms(
  '^(?:' +
    alternation(`
      mr mr. mrs mrs. ms ms. miss dr dr. prof prof. herr herrn frau familie family famille famiglia família fam.
      sr sr. sra sra. srta. d. dña. dña doña don m. mme mme. mlle me me. sig. sig.ra dott. dott.ssa pan pani dhr. dhr
      mevr. mevr mw. att. attn attn. c/o
    `) +
    ')(?![\\p{L}])|(?:^|[ \\u00a0])(?:GmbH|Ltd\\.?|Limited|S\\.L\\.U?\\.?|S\\.A\\.?|SARL|SAS|S\\.p\\.A\\.?|S\\.r\\.l\\.?|S\\.n\\.c\\.?|B\\.V\\.?|N\\.V\\.?|Sp\\.|Lda\\.?|Ltda\\.?|Inc\\.?|LLC|plc|PLC|AG|KG|e\\.V\\.|Pty)(?![\\p{L}])',
  'iu',
);

// Postal codes, each shape a group of its own, in the order of CODE_KINDS (a code's kind is the
// first group it matched): where they stand with what must stand beside them to be one.
// - before: a code its town follows ("28013 Madrid", "1016 GV Amsterdam", "00-514 Warszawa",
//   "4050-263 Porto", "D-79098 Freiburg", "C1123 CABA");
// - after: a code that follows its town ("London NW1 6XE", "Dublin 2, D02 X285", "New York, NY
//   10019", "Maroochydore QLD 4558", "São Paulo - SP, 01310-300", "Pretoria 0081"), and an
//   Irish county ("Ballinrobe, Co. Mayo").
export const CODE_KINDS = ['uk', 'ie', 'br', 'pt', 'pl', 'nl', 'digits', 'ar', 'county'];
export const POSTCODE_RE = new RegExp(
  '(?:' +
    [
      // Great Britain: an outward code and an inward code.
      '((?:[A-PR-UWYZ][A-HK-Y]?[0-9][0-9A-HJKMNPR-Y]?)[ \\u00a0]?[0-9][ABD-HJLNP-UW-Z]{2})',
      // Ireland: a routing key and a unique identifier.
      '([AC-FHKNPRTV-Y][0-9][0-9W][ \\u00a0]?[0-9AC-FHKNPRTV-Y]{4})',
      // Brazil, Portugal, Poland.
      '([0-9]{5}-[0-9]{3})',
      '([0-9]{4}-[0-9]{3})',
      '([0-9]{2}-[0-9]{3})',
      // The Netherlands: four digits and two letters.
      '([1-9][0-9]{3}[ \\u00a0]?(?!SA|SD|SS)[A-Z]{2})',
      // Four to six digits, with a country's letter before them or without.
      '((?:[A-Z]{1,2}-)?[0-9]{4,6})',
      // Argentina.
      '([A-Z][0-9]{4}(?:[A-Z]{3})?)',
      // An Irish county, where an address without its code ends.
      `((?:Co\\.?|County|CO\\.?|COUNTY)[ \\u00a0](?:${alternation(
        'carlow cavan clare cork donegal dublin galway kerry kildare kilkenny laois leitrim limerick longford louth mayo meath monaghan offaly roscommon sligo tipperary waterford westmeath wexford wicklow antrim armagh down fermanagh derry londonderry tyrone',
      )}))`,
    ].join('|') +
    ')(?![\\w-])',
  'y',
);

// The states and provinces that stand between a town and its postal code ("NY 10019", "QLD
// 4558", "SP, 01310-300").
export const STATES =
  'AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY|' +
  'NSW|VIC|QLD|TAS|ACT|NT|' +
  'AC|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SP|SE|TO';

// The words one of which every street line or box holds, in lower case, for a pattern read
// without regard to case: where they stand, the street patterns are tried.
export const KEY_WORDS = (() => {
  const all = new Set();
  for (const list of [BEFORE_WORDS, AFTER_WORDS, BOX_WORDS, 'box bag pmb bp b.p. cs c.p.'])
    for (const w of list.trim().split(/\s+/)) all.add(w.split('_')[0].toLowerCase());
  return [...all]
    .sort((a, b) => b.length - a.length)
    .map((w) => w.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&'))
    .join('|');
})();
