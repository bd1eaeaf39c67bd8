// The tally's words and bars, derived from a ProtectionStats object.

const TYPE_LABEL = {
  person: "names",
  email: "emails",
  phone: "phones",
  address: "addresses",
  date_of_birth: "birth dates",
  iban: "IBANs",
  dni_nif: "DNI / NIF",
  nie: "NIE",
  cif: "CIF",
  ssn_us: "US SSN",
  nino_uk: "UK NINO",
  nhs_uk: "NHS numbers",
  organization: "organizations",
  location: "locations",
  credit_card: "card numbers",
  sa_id_za: "SA ID numbers",
  tax_ref_za: "SARS tax references",
  vat_za: "VAT numbers",
  company_reg_za: "CIPC numbers",
  nin_ng: "Nigerian NIN",
  bvn_ng: "Nigerian BVN",
  company_reg_ng: "CAC numbers",
  kra_pin_ke: "KRA PINs",
  national_id_ke: "Kenyan ID numbers",
};

export function typeLabel(type) {
  return Object.hasOwn(TYPE_LABEL, type) ? TYPE_LABEL[type] : String(type).replaceAll("_", " ");
}

const num = (v) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const plural = (n, word) => `${word}${n === 1 ? "" : "s"}`;

/** byType entries by count, largest first; equal counts keep the object's key order. */
export function rankedTypes(byType) {
  if (!byType || typeof byType !== "object") return [];
  return Object.entries(byType)
    .map(([type, n]) => [type, num(n)])
    .sort((a, b) => b[1] - a[1]);
}

/** Bar width in whole percent of the largest count, never under 2. */
export function barPercent(count, largest) {
  return largest > 0 ? Math.max(2, Math.round((count / largest) * 100)) : 2;
}

/**
 * The summary as pieces: plain texts and one {bold} piece, so the view can
 * set the total in bold without building markup from data.
 */
export function summaryParts(stats, fmt = (n) => n.toLocaleString(), fmtDate = defaultDate) {
  const total = num(stats?.total);
  if (total === 0) return ["Nothing recorded yet. Mask something and the tally builds here, on this device only."];
  const texts = num(stats.texts);
  const files = num(stats.files);
  const across = [];
  if (texts > 0) across.push(`${texts} ${plural(texts, "text passage")}`);
  if (files > 0) across.push(`${files} ${plural(files, "document")}`);
  const firstTs = num(stats.firstTs);
  let tail = `${across.length ? ` across ${across.join(" and ")}` : ""}${firstTs ? `, since ${fmtDate(firstTs)}.` : "."}`;
  const [top] = rankedTypes(stats.byType);
  if (top) tail += ` ${fmt(top[1])} of them were ${typeLabel(top[0])}.`;
  return ["Oskra has replaced ", { bold: `${fmt(total)} ${plural(total, "identifier")}` }, tail];
}

function defaultDate(ts) {
  return new Date(ts).toLocaleDateString(undefined, { year: "numeric", month: "long", day: "numeric" });
}

export function weekLine(stats, fmt = (n) => n.toLocaleString()) {
  const week = stats?.week;
  return typeof week === "number" && week > 0
    ? `${fmt(week)} in the last 7 days. None of it left this device.`
    : "Nothing in the last 7 days.";
}

export function provenanceLine(stats) {
  const path = stats?.logPath;
  return typeof path === "string" && path
    ? `Counted from the local usage log at ${path}. It holds operation names, timings and per-type counts, never document text, and is never sent anywhere.`
    : "";
}

// The items of the self-test sample that still stand in the result, in whole or in part. The
// sample's items are separated by a comma and a blank; a short capitalised label before a value
// ("NIF 12345678Z") is not part of it. A word of three characters or more of a value that the
// result still holds, as a word of its own, means the value stayed.
function unmaskedItems(sample, masked) {
  if (typeof sample !== "string" || typeof masked !== "string") return [];
  const words = new Set(masked.split(/[^\p{L}\p{N}@.+_-]+/u).filter(Boolean));
  const stayed = [];
  for (const item of sample.split(", ")) {
    const value = item.replace(/^\p{Lu}{2,5}\s+(?=\S)/u, "");
    if (value.split(/\s+/).some((w) => w.length >= 3 && words.has(w.replace(/[.,]$/, "")))) stayed.push(value);
  }
  return stayed;
}

export function selfTestLine(r) {
  const stayed = r?.ok === true ? unmaskedItems(r.sample, r.masked) : [];
  if (r?.ok === true && stayed.length > 0) {
    return {
      error: true,
      text: `The engine answered, but part of the sample stayed in clear: ${stayed.join(", ")}. Result: ${r.masked}`,
    };
  }
  if (r?.ok === true) {
    const found = num(r.found);
    return {
      error: false,
      text: `Worked. ${found} ${plural(found, "identifier")} replaced on 127.0.0.1:${r.port}. Result: ${r.masked}`,
    };
  }
  return {
    error: true,
    text: "The engine answered but found nothing in the sample, which should not happen. Check Diagnostics.",
  };
}
