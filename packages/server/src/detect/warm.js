// @ts-check
// What a user's first paste would otherwise wait for in detection: V8 makes each pattern the first
// time it reads a text with it (once for texts held in one byte a character, once for the rest,
// and again as machine code once it runs more than once), and runs the detector's code slowly
// until it has run it a few times. These steps do it beforehand, each small enough to run between
// two requests (see ../warm.js).

import { detect } from './index.js';
import { scanAddresses } from './names/addresses.js';
import { scanPeople } from './names/people.js';
import { PLANE_CLASSES, asWritten, planeZeroClass, twoFormPatterns } from './names/plane.js';

// A paste of the kinds of text the patterns read: letters and forms, names and addresses of the
// markets, identifiers. One copy stays in Latin-1, one holds characters beyond it.
const PASTE = [
  'Dear Ms. Lucía Navarro Ortega, thank you for your letter of 3 March.',
  'Please send the signed copy to Calle de Alcalá 42, 3º B, 28014 Madrid, or to 12 rue de la Paix, 75002 Paris.',
  'Our office: Flat 3, 221B Baker Street, London NW1 6XE. Anschrift: Lindenstraße 42a, 10969 Berlin.',
  'Via Garibaldi 5, 00184 Roma · Atatürk Caddesi No: 12 D: 3 · P.O. Box 12345-00100, Nairobi',
  'Reach her at lucia.navarro@example.org or on +34 612 345 678; IBAN ES91 2100 0418 4502 0005 1332.',
  'Name: Kagiso Mbeleqwane',
  'Attendees: Jürgen Krüger, Marta y Jordi Puig i Serra, Mr Tariq Haddad',
  'Thanks, Mamadou said he will call. According to Dr. Chiara Rossi the NHS number is 943 476 5919.',
  'Hola Jordi, un saludo.',
  'name,phone,city\nAda Eze,08031234567,Lagos',
  'Best regards,\nClaire Dubois',
].join('\n');
export const SAMPLES = [PASTE, `${PASTE.replaceAll("'", '’')}\nThe fee is 1.250,00 € per year.`];
// Runs of the detector over each sample: enough for its code to be compiled as a paste's is.
const RUNS = 12;

export function* detectionSteps() {
  for (const name of PLANE_CLASSES) yield () => planeZeroClass(name);
  for (const form of twoFormPatterns()) {
    yield () => form.for(false);
    for (const sample of SAMPLES) {
      yield () => {
        const re = form.for(false);
        for (let k = 0; k < 3; k++) {
          re.lastIndex = 0;
          re.exec(sample);
        }
      };
    }
  }
  // The other patterns, a family at a time, then the whole detector.
  for (const sample of SAMPLES) {
    yield () => detect(sample, { names: false });
    yield () => scanAddresses(sample, [], asWritten(sample));
    yield () => scanPeople(sample, [], { mentions: true });
  }
  for (let k = 0; k < RUNS; k++) for (const sample of SAMPLES) yield () => detect(sample, { mentions: true });
}
