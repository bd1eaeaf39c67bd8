// @ts-check
// Which finding wins where two overlap: the higher priority, then the longer.
export const PRIORITY = {
  secret: 100,
  email: 90,
  iban: 85,
  context: 75,
  namedPhone: 72,
  strong: 70,
  card: 65,
  phone: 50,
  // An identifier read back from a recognizer's likely misreads: any other reading of the
  // same characters wins (a phone number's, say).
  misread: 45,
  // Found from words and context rather than a check rule: any exact finding wins over them.
  address: 35,
  person: 30,
};
