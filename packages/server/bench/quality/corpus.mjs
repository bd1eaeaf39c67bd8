// A labelled corpus made from a fixed seed: e-mails, support tickets, forms,
// config files, logs and CSV exports in the languages of the ten markets, with
// identifiers and credentials labelled by type and lookalikes labelled as such.
//
// Placeholders: {type} or {type:CC} (a labelled value), {~kind} (a lookalike),
// {name:lang} (a person's name, unlabelled: names are the model tiers' work).

import { ALT, GEN, LOOKALIKE, makeRng, pick, person } from './values.mjs';

const T = {
  es: [
    'Hola {name:es},\n\nle confirmamos el alta. Sus datos: DNI {dni_nif}, teléfono {phone:ES}, correo {email:es}.\nEl cargo se hará en la cuenta {iban:es} el {~date}.\n\nUn saludo,\nAtención al cliente',
    'Asunto: Reclamación pedido {~order}\n\nBuenas tardes, soy {name:es} (NIE {nie}). Pagué con la tarjeta {credit_card} y me cobraron dos veces {~amount} €. Pueden llamarme al {phone:ES} o escribir a {email:es}.',
    'Factura emitida por Construcciones del Sur S.L., CIF {cif}, domicilio en Sevilla.\nCliente: {name:es}, NIF {dni_nif}\nIBAN para transferencia: {iban:es}\nFecha: {~date} · Ref. {~order}',
    'Nota interna ({~time}): el proveedor con CIF {cif} ha cambiado su cuenta a {iban:es}. Contacto: {name:es}, móvil {phone:ES}.',
    'Formulario de inscripción\nNombre: {name:es}\nDocumento: {nie}\nCorreo electrónico: {email:es}\nTeléfono de contacto: {phone:ES}\nVersión del formulario {~version}',
  ],
  en_us: [
    'Hi {name:en},\n\nThanks for submitting your W-9. We have your SSN on file as {ssn_us} and will mail the 1099 to the address you gave. Questions? Call us at {phone:US} or reply to {email:en}.',
    'Ticket {~order} — customer {name:en} says card {credit_card} was declined on {~date}. Callback number {phone:US}. Employer EIN {ein_us}.',
    'Tax preparer notes: client has no SSN; ITIN {itin_us} issued {~date}. Spouse SSN {ssn_us}. Preferred contact {email:en}.',
    'Vendor onboarding form\nLegal name: Bluebird Logistics LLC\nFederal EIN: {ein_us}\nRemit-to contact: {name:en} <{email:en}>\nPhone: {phone:US}\nForm rev {~version}',
    'From: {email:en}\nTo: {email:en}\n\nPlease update my direct deposit. My social security number is {ssn_us}. You can reach me at {phone:US} after {~time}.',
  ],
  en_gb: [
    'Dear {name:en},\n\nYour National Insurance number {nino_uk} has been linked to your account. If this is wrong, ring us on {phone:GB}.\n\nKind regards',
    'Referral letter — patient {name:en}, NHS number {nhs_uk}, DOB {~date}. GP surgery tel {phone:GB}. Please email results to {email:en}.',
    'Hi, I changed banks. New IBAN: {iban:en}. My NI number is {nino_uk} in case HR needs it. Mobile {phone:GB}.',
    'Appointment booked for {~date} at {~time}. NHS No. {nhs_uk}. Reference {~order}. Contact: {email:en}',
  ],
  fr: [
    'Bonjour {name:fr},\n\nVotre dossier est complet. Numéro de sécurité sociale : {nir_fr}. Nous vous rappellerons au {phone:FR}.\nCordialement',
    'Facture n° {~order}\nÉmetteur : Atelier Lumière SARL — SIREN {siren_fr} — SIRET {siret_fr}\nRèglement par virement sur {iban:fr} avant le {~date}.',
    'Objet : changement de coordonnées\nJe soussigné {name:fr}, n° de sécu {nir_fr}, vous informe de mon nouveau numéro : {phone:FR} et de mon adresse e-mail {email:fr}.',
    'Extrait Kbis : RCS Paris, SIREN {siren_fr}. Établissement principal SIRET {siret_fr}. Mise à jour {~date}, version {~version}.',
  ],
  de: [
    'Sehr geehrte/r {name:de},\n\nIhre steuerliche Identifikationsnummer lautet {steuer_id_de}, Ihre Steuernummer {steuernummer_de}. Rückfragen bitte unter {phone:DE}.\n\nMit freundlichen Grüßen\nFinanzamt',
    'Rechnung {~order} vom {~date}\nBitte überweisen Sie {~amount} EUR auf das Konto {iban:de}.\nUSt-Nr. / Steuernummer: {steuernummer_de}\nKontakt: {email:de}, Tel. {phone:DE}',
    'Personalbogen\nName: {name:de}\nSteuer-ID: {steuer_id_de}\nBankverbindung: {iban:de}\nHandy: {phone:DE}\nE-Mail: {email:de}',
    'Hallo {name:de}, anbei die Unterlagen. Meine IdNr ist {steuer_id_de}, erreichbar unter {phone:DE}. Build {~build}.',
  ],
  tr: [
    'Sayın {name:tr},\n\nBaşvurunuz alınmıştır. T.C. Kimlik No: {tc_kimlik_tr}. Sizi {phone:TR} numarasından arayacağız.\nSaygılarımızla',
    'Fatura bilgileri\nFirma: Anadolu Tekstil A.Ş.\nVergi No: {vkn_tr}\nIBAN: {iban:tr}\nYetkili: {name:tr}, e-posta {email:tr}, tel {phone:TR}\nTarih: {~date}',
    'Merhaba, siparişim {~order} hâlâ gelmedi. TC kimlik numaram {tc_kimlik_tr}, cep telefonum {phone:TR}. Kartım {credit_card}.',
    'Müşteri kaydı güncellendi ({~timestamp}): VKN {vkn_tr}, iletişim {email:tr}.',
  ],
  it: [
    'Gentile {name:it},\n\nabbiamo ricevuto la sua richiesta. Codice fiscale: {codice_fiscale_it}. La contatteremo al numero {phone:IT}.\nCordiali saluti',
    'Fattura n. {~order} del {~date}\nFornitore: Rossi Impianti S.r.l., P.IVA {partita_iva_it}\nPagamento su IBAN {iban:it}\nReferente: {name:it} ({email:it})',
    'Modulo di iscrizione\nNome: {name:it}\nC.F.: {codice_fiscale_it}\nCellulare: {phone:IT}\nEmail: {email:it}\nVersione {~version}',
    'Ciao, ti giro i dati per il contratto: partita IVA {partita_iva_it}, codice fiscale {codice_fiscale_it}, telefono {phone:IT}.',
  ],
  za: [
    'Dear {name:za},\n\nYour application has been received. ID number: {sa_id_za}. Income tax reference number: {tax_ref_za}. We will call you on {phone:ZA}.',
    'Supplier details\nCompany: Karoo Solar (Pty) Ltd\nRegistration number: {company_reg_za}\nVAT number: {vat_za}\nContact: {name:za}, {email:en}, {phone:ZA}',
    'Hi, please update my records. SA ID {sa_id_za}, SARS tax ref {tax_ref_za}. Cell {phone:ZA}. Thanks!',
    'Invoice {~order} dated {~date} — VAT Reg No {vat_za} — Co. Reg. {company_reg_za} — total R {~amount}',
  ],
  ng: [
    'Dear {name:ng},\n\nThank you for opening an account. Your BVN {bvn_ng} has been verified against your NIN {nin_ng}. For enquiries call {phone:NG}.',
    'KYC form\nFull name: {name:ng}\nNational Identification Number: {nin_ng}\nBank Verification Number: {bvn_ng}\nPhone: {phone:NG}\nEmail: {email:ng}',
    'Company profile: Lagos Agro Ventures Ltd, registered with CAC as {company_reg_ng}. MD: {name:ng}, {phone:NG}, {email:ng}.',
    'Pls my NIN is {nin_ng} and BVN {bvn_ng}, I sent {~amount} naira on {~date} but no credit. Call me {phone:NG}',
  ],
  ke: [
    'Dear {name:ke},\n\nYour KRA PIN {kra_pin_ke} has been updated. National ID No. {national_id_ke}. For assistance call {phone:KE}.',
    'Tender submission\nBidder: Rift Valley Supplies Ltd (PIN {kra_pin_ke})\nContact person: {name:ke}, ID number {national_id_ke}\nTel: {phone:KE}\nEmail: {email:ke}',
    'Habari, nambari yangu ya kitambulisho ni {national_id_ke} na KRA PIN ni {kra_pin_ke}. Simu {phone:KE}.',
    'M-Pesa statement {~date}: received {~amount} KES from {phone:KE}. Ref {~order}.',
  ],
  config: [
    '# .env\nNODE_ENV=production\nPORT={~count}\nDATABASE_URL=postgres://app:{password:url}@db.internal:5432/app\nOPENAI_API_KEY={openai_key}\nAWS_ACCESS_KEY_ID={api_key}\nAWS_SECRET_ACCESS_KEY={secret}\nSENTRY_RELEASE={~version}\n',
    'services:\n  api:\n    image: registry.local/api:{~version}\n    environment:\n      - DB_PASSWORD={password}\n      - GITHUB_TOKEN={api_key}\n      - JWT_SECRET={secret}\n    ports:\n      - "{~port}"\n',
    '{\n  "name": "billing-worker",\n  "version": "{~version}",\n  "stripeKey": "{api_key}",\n  "adminEmail": "{email:en}",\n  "password": "{password}",\n  "buildId": "{~uuid}"\n}\n',
    '[database]\nhost = 10.2.0.14\nuser = report\npassword = {password}\n\n[api]\nkey_id = {~uuid}\napi_key = {api_key}\n',
    'Here is my config, can you see why it fails?\n\nexport ANTHROPIC_API_KEY={api_key}\nexport OPENAI_API_KEY={openai_key}\ncurl -H "Authorization: Bearer {secret}" https://api.example.com/v1/items\n',
    'ssh deploy key for the build box:\n{pem}\nfingerprint {~sha}\n',
    'mysql://root:{password:url}@127.0.0.1:3306/shop\nredis://:{password:url}@cache:6379/0\n',
  ],
  log: [
    '{~timestamp} INFO  auth   login ok user={email:en} ip={~ip} session={~uuid}\n{~timestamp} WARN  pay    card {credit_card} declined amount={~amount} order={~order}\n{~timestamp} INFO  build  version={~version} commit={~commit} took {~count} ms\n',
    '{~timestamp} DEBUG sms    sent to {phone:NG} template=otp\n{~timestamp} DEBUG sms    sent to {phone:KE} template=otp\n{~timestamp} ERROR http   POST /v1/refunds 500 in {~count}ms trace={~sha}\n',
    '[{~timestamp}] payout iban={iban:de} amount={~amount} status=queued id={~uuid}\n[{~timestamp}] payout iban={iban:es} amount={~amount} status=sent id={~uuid}\n',
    '{~timestamp} kernel: eth0 up at {~ip}, {~percent} packet loss, build {~build}\n{~timestamp} app: user {email:fr} changed password\n',
  ],
  csv: [
    'name,email,phone,iban\n{name:es},{email:es},{phone:ES},{iban:es}\n{name:de},{email:de},{phone:DE},{iban:de}\n{name:it},{email:it},{phone:IT},{iban:it}\n',
    'employee_id;nom;nir;telephone\n{~count};{name:fr};{nir_fr};{phone:FR}\n{~count};{name:fr};{nir_fr};{phone:FR}\n',
    'customer,nin,bvn,phone,joined\n{name:ng},{nin_ng},{bvn_ng},{phone:NG},{~date}\n{name:ng},{nin_ng},{bvn_ng},{phone:NG},{~date}\n',
    'id,name,ssn,ein,amount\n{~count},{name:en},{ssn_us},{ein_us},{~amount}\n{~count},{name:en},{ssn_us},{ein_us},{~amount}\n',
    'ad_soyad\ttc_kimlik\tvergi_no\ttelefon\n{name:tr}\t{tc_kimlik_tr}\t{vkn_tr}\t{phone:TR}\n{name:tr}\t{tc_kimlik_tr}\t{vkn_tr}\t{phone:TR}\n',
    'name|id_number|kra_pin|phone\n{name:ke}|{national_id_ke}|{kra_pin_ke}|{phone:KE}\n{name:ke}|{national_id_ke}|{kra_pin_ke}|{phone:KE}\n',
    'sku,qty,price,updated\n{~count},{~count},{~amount},{~date}\n{~isbn},{~count},{~amount},{~timestamp}\n',
  ],
  // Written as people write: labels in many forms, values glued to punctuation,
  // numbers without any label, credentials in commands.
  chat: [
    'ok so my number is {phone:ES}, whatsapp too. dni {dni_nif} if they ask',
    'hey — new card ending soon, full number {credit_card} (exp 09/27), can you update billing? thx',
    'Pls send the refund to {iban:de} (Sparkasse). Cheers, {name:de}',
    'reach me on {phone:GB} or {phone:GB} after 6pm',
    'Mi codice fiscale è {codice_fiscale_it}, il mio cell {phone:IT}.',
    'Numéro de téléphone: {phone:FR} — n° SIRET {siret_fr}',
    'Kimlik numaram {tc_kimlik_tr}, telefon: {phone:TR}',
    'Meine Nummer: {phone:DE}. IBAN {iban:de}, BIC COBADEFFXXX.',
    'ID: {sa_id_za} / cell: {phone:ZA} / email {email:en}',
    'Naomba msaada, ID yangu ni {national_id_ke}, namba ya simu {phone:KE}',
    'kindly use my BVN:{bvn_ng} and NIN:{nin_ng}, phone number {phone:NG}',
    'SSN:{ssn_us}; DOB {~date}; phone {phone:US}',
    'Tax ID (EIN): {ein_us} — please put it on the invoice',
    'Bitte an {email:de} schicken, Steuernummer {steuernummer_de} nicht vergessen.',
    'my nino is {nino_uk} and nhs {nhs_uk}',
    'CIF de la empresa: {cif}. Persona de contacto con NIE {nie}.',
  ],
  shell: [
    '$ mysql -h db.prod -u admin -p{password:url} shop < dump.sql\n$ git push origin release/{~version}',
    '$ export GITHUB_TOKEN={api_key}\n$ gh release create v{~version}',
    '$ curl -u deploy:{password:url} https://ci.example.com/job/build/{~count}/',
    '$ docker login -u bot --password {password:url} registry.example.com',
    'PGPASSWORD={password:url} psql -h {~ip} -U report -c "select count(*) from orders"',
    'heroku config:set STRIPE_SECRET_KEY={api_key} SESSION_SECRET={secret}',
    'kubectl create secret generic api --from-literal=token={secret}',
    'git remote add origin https://oauth2:{api_key}@gitlab.example.com/team/app.git',
  ],
  // Written after the detector was finished and first scored as they were, to
  // give an out-of-sample figure; kept so that later changes are measured too.
  heldout: [
    'Para cualquier duda llame al {phone:ES} o escriba a {email:es}. Titular: {name:es}, documento {dni_nif}, IBAN {iban:es}.',
    'Dear Sir/Madam, re: account holder {name:en}, SSN {ssn_us}, EIN {ein_us}, tel {phone:US}. Regards.',
    'Hi there, my National Insurance No. is {nino_uk}; NHS number {nhs_uk}. Ring me on {phone:GB}.',
    "L'entreprise (SIREN {siren_fr}) a été immatriculée le {~date}. Contact : {email:fr}, {phone:FR}.",
    'Ihre Steuer-Identifikationsnummer: {steuer_id_de}. Zahlung an {iban:de}. Rückruf unter {phone:DE}.',
    'Firma VKN: {vkn_tr}, yetkili T.C. {tc_kimlik_tr}, GSM {phone:TR}, e-posta {email:tr}',
    'Cliente {name:it}, CF {codice_fiscale_it}, P. IVA {partita_iva_it}, recapito {phone:IT}',
    'Applicant {name:za} (ID {sa_id_za}), income tax no. {tax_ref_za}, company {company_reg_za}, VAT {vat_za}',
    'Customer {name:ng}: NIN {nin_ng}; BVN {bvn_ng}; mobile {phone:NG}; firm {company_reg_ng}',
    'Mteja {name:ke}, KRA PIN {kra_pin_ke}, ID No. {national_id_ke}, simu {phone:KE}',
    'creds for staging: user=admin password={password} token={secret}\nkey: {openai_key}',
    'leaked in a gist: {api_key} and {api_key}',
    'Teléfono fijo {phone_alt:ES}, NIE {nie_alt}, DNI {dni_nif_alt}; cuenta {iban_alt}',
    'Call {phone_alt:US} (toll free). SSN {ssn_us_alt}. Newsletter: {email_alt:en}',
    'UK office {phone_alt:GB}; Paris {phone_alt:FR}; Berlin {phone_alt:DE}; Istanbul {phone_alt:TR}; Milano {phone_alt:IT}',
    'Johannesburg {phone_alt:ZA}, Lagos {phone_alt:NG}, Nairobi {phone_alt:KE}. Pay to {iban_alt}.',
    'Ref. {~order} — {~count} units — batch {~date} — build {~build} — {~percent} done — hash {~sha}',
    'Timestamps: {~timestamp}, {~epoch}; versions {~version} / {~version}; ip {~ip}',
  ],
  lookalikes: [
    // Kinds met in a scan of ordinary text files (licences, changelogs, test logs).
    'Write to the Free Software Foundation, 51 Franklin Street, Boston, MA {~zip4} USA.',
    '  * {~file}: Regenerated.\n  * {~file}: Likewise.\nPASS: {~file}\nPASS: i386 property {~count}',
    'Cycles: {~figures}\nInstr Fetch Cost: {~thousands}   {~thousands}',
    'Part no. P{~count}X, lot 2024/{~count}/01, sort code 12-34-56, invoice {~order}.',
    'Tracking 1Z{~count}AA{~count}, tweet id {~epoch}{~count}, ARN arn:aws:iam::{~count}:role/app',
    'Meeting on {~date} from {~time} to {~time}; dial-in code {~count} #.',
    'Release notes {~version} ({~date}): fixed crash in build {~build}; commit {~commit}; checksum {~sha}.',
    'Order {~order} shipped on {~date} at {~time}. Tracking {~uuid}. Total {~amount} EUR (incl. {~percent} VAT).',
    'Server {~ip} answered in {~count} ms at {~timestamp}; uptime {~percent}; epoch {~epoch}.',
    'Test data only: card {~badCard}, IBAN {~badIban}, DNI {~badDni} — all with broken check digits.',
    'ISBN {~isbn}, ed. {~version}, printed {~date}, {~count} copies.',
  ],
};

const LANG_OF = {
  es: 'es',
  en_us: 'en',
  en_gb: 'en',
  fr: 'fr',
  de: 'de',
  tr: 'tr',
  it: 'it',
  za: 'za',
  ng: 'ng',
  ke: 'ke',
  config: 'en',
  log: 'en',
  csv: 'en',
  lookalikes: 'en',
  chat: 'en',
  shell: 'en',
  heldout: 'en',
};
const PEM = 'pem';

function fill(template, rng, group) {
  let text = '';
  const spans = [];
  const lookalikes = [];
  let k = 0;
  const re = /\{(~?)([a-z_]+)(?::([A-Za-z]+))?\}/g;
  let m;
  while ((m = re.exec(template)) !== null) {
    text += template.slice(k, m.index);
    k = m.index + m[0].length;
    const [, look, kind, arg] = m;
    if (look) {
      const v = LOOKALIKE[kind](rng);
      lookalikes.push({ start: text.length, end: text.length + v.length, kind });
      text += v;
    } else if (kind === 'name') {
      text += person(rng, arg || LANG_OF[group]);
    } else {
      let v;
      let type = kind;
      if (kind === PEM) {
        v = GEN.pem(rng);
        type = 'secret';
      } else if (kind.endsWith('_alt')) {
        type = kind.slice(0, -4);
        v = ALT[type](rng, LANG_OF[group], arg);
      } else if (kind === 'phone') v = GEN.phone(rng, LANG_OF[group], arg);
      else v = GEN[kind](rng, arg || LANG_OF[group]);
      spans.push({ start: text.length, end: text.length + v.length, type });
      text += v;
    }
  }
  text += template.slice(k);
  return { group, text, spans, lookalikes };
}

export function buildCorpus(seed = 20240501, perTemplate = 12) {
  const rng = makeRng(seed);
  const docs = [];
  for (const [group, list] of Object.entries(T)) {
    for (const t of list) for (let i = 0; i < perTemplate; i++) docs.push(fill(t, rng, group));
  }
  // Shuffle so that documents of one template are not adjacent when joined.
  for (let i = docs.length - 1; i > 0; i--) {
    const j = Math.floor(rng() * (i + 1));
    [docs[i], docs[j]] = [docs[j], docs[i]];
  }
  return docs;
}

export { pick };
