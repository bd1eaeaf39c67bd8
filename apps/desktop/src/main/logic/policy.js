// The masking policy sent with every masking call. Context stays in the text,
// credentials always become opaque tokens, and identifiers become realistic
// fakes only when the user has switched surrogates on.

export const PSEUDO_ID_TYPES = Object.freeze([
  "iban",
  "email",
  "phone",
  "dni_nif",
  "nie",
  "cif",
  "ssn_us",
  "itin_us",
  "ein_us",
  "nino_uk",
  "nhs_uk",
  "siren_fr",
  "siret_fr",
  "nir_fr",
  "steuer_id_de",
  "steuernummer_de",
  "tc_kimlik_tr",
  "vkn_tr",
  "codice_fiscale_it",
  "partita_iva_it",
  "sa_id_za",
  "tax_ref_za",
  "vat_za",
  "company_reg_za",
  "nin_ng",
  "bvn_ng",
  "company_reg_ng",
  "kra_pin_ke",
  "national_id_ke",
]);

export const CONTEXT_TYPES = Object.freeze([
  "organization",
  "location",
  "job_title",
  "nationality",
  "date",
  "age",
  "url",
]);

export const SECRET_TYPES = Object.freeze(["openai_key", "secret", "password", "api_key"]);

export function buildPolicy(pseudoMode) {
  const policy = { default: "REDACT" };
  if (pseudoMode) {
    for (const t of PSEUDO_ID_TYPES) policy[t] = "PSEUDO";
    policy.address = "PSEUDO";
    // Names go to surrogates only together with the identifiers, never alone.
    policy.person = "PSEUDO";
  }
  for (const t of SECRET_TYPES) policy[t] = "REDACT";
  for (const t of CONTEXT_TYPES) policy[t] = "KEEP";
  return policy;
}
