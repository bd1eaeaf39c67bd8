// Hand-written texts kept apart: written before the name and address rules were tuned on
// texts.mjs and never looked at while tuning, so that their figures say how the rules do on
// text they have not seen. Same markup as texts.mjs.
export const HELDOUT = [
  {
    lang: 'en',
    kind: 'email',
    text: `Subject: Re: contract renewal

Hi {P:Tomasz},

Thanks for the quick turnaround. I checked with {P:Adaeze Nwachukwu} from legal and she is fine with clause 7. {L:Procurement} still wants the signed copy by {L:Friday}, so could you send it to {P:Mrs Hallworth} directly?

The courier should use our new office: {A:Unit 4, 18 Canal Street}, {A:Manchester M1 3HE}.

Kind regards,
{P:Isabel Ferreira-Lund}
Account Manager, {L:Northwind} Logistics`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `[09:14] dev_ravi: anyone seen the {L:Jenkins} job fail again?
[09:15] {P:Lerato}: yes, {P:Sipho} restarted it but it died on the {L:Docker} step
[09:16] dev_ravi: ok I'll ping {P:Gabriel} — he changed the base image on {L:Monday}
[09:20] {P:Lerato}: fyi {L:Jordan} release notes are up, the {L:Phoenix} team wants a review`,
  },
  {
    lang: 'en',
    kind: 'ticket',
    text: `Ticket #48213 — Customer cannot log in
Reporter: {P:Fatima Al-Sayed}
Assignee: {P:Liam O'Connor}
Priority: High

Customer says the reset email never arrives. Her colleague {P:Mr. Okeke} had the same issue last week. {L:Outlook} shows nothing in spam. Escalated to {L:Tier} 2.`,
  },
  {
    lang: 'en',
    kind: 'meeting notes',
    text: `Weekly sync — {L:Platform} {L:Team}
Attendees: {P:Wei Zhang}, {P:Grace Mwangi}, {P:Hiroshi Tanaka}, {P:Olumide Bakare}
Apologies: {P:Sophie Laurent}

1. {L:Kubernetes} upgrade: {P:Wei} will draft the plan.
2. Budget: {P:Grace} said finance approved the extra nodes.
3. {L:April} offsite moved to {L:Nairobi}.`,
  },
  {
    lang: 'en',
    kind: 'letter',
    text: `{P:Ms Naledi Khumalo}
{A:23 Protea Road}
{A:Rondebosch}
{A:Cape Town 7700}

Dear {P:Ms Khumalo},

We write to confirm that your lease at the above address will be renewed from 1 {L:March}. Please contact {P:Johan Pretorius} at our {L:Stellenbosch} office with any questions.

Yours sincerely,
{P:Pieter van Wyk}
{L:Karoo} Property Management`,
  },
  {
    lang: 'en',
    kind: 'commit message',
    text: `Fix race in session cleanup

The worker freed the handle before the {L:Redis} callback ran.
Reported by the {L:Berlin} office.

Reviewed-by: {P:Ana Lucía Ortega}
Signed-off-by: {P:Kiprotich Chelimo} <kiprotich@example.dev>`,
  },
  {
    lang: 'en',
    kind: 'log',
    text: `2024-05-02 10:11:02 INFO user.update id=8812 name="{P:Chidi Okonkwo}" role=admin
2024-05-02 10:11:09 WARN export.slow table=orders rows=18822
2024-05-02 10:12:44 INFO user.create id=8813 name="{P:Amina Yusuf}" team={L:Growth}`,
  },
  {
    lang: 'en',
    kind: 'csv',
    text: `customer_name,city,plan,postcode
{P:Deborah Achterberg},{L:Leeds},Pro,LS6 2AB
{P:Mohammed Iqbal},{L:Bradford},Basic,BD1 1AA
{P:Eilidh MacLeod},{L:Inverness},Pro,IV2 3EG`,
  },
  {
    lang: 'en',
    kind: 'form',
    text: `APPLICATION FORM
First name: {P:Wanjiru}
Surname: {P:Kamau}
Postal address: {A:P.O. Box 4412-00200, Nairobi}
Employer: {L:Safaricom}
Next of kin: {P:Peter Kamau Njoroge}`,
  },
  {
    lang: 'en',
    kind: 'email',
    text: `Good morning {P:Emre},

As discussed, the shipment left {L:Istanbul} yesterday. Please confirm the delivery address is still {A:Bağdat Caddesi No: 214 D: 7, 34728 Kadıköy/İstanbul}.

Our driver {P:Hakan Demirtaş} will call before arrival.

Best,
{P:Selin}`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `hey can u check if {P:Bola} paid? she said she sent it from her {L:GTBank} app. my brother {P:Ifeanyi} needs the receipt for {L:Lagos} office
ship to {A:14 Admiralty Way, Lekki Phase 1}, Lagos pls`,
  },
  {
    lang: 'es',
    kind: 'email',
    text: `Asunto: Documentación pendiente

Estimado {P:Sr. Aguirre}:

Le escribo de parte de {P:Itziar Arrieta Zubizarreta}, que lleva su expediente. Según nos indica {P:Alberto}, falta el certificado de empadronamiento en {A:Calle de Toledo, 44, 2º izda., 28005 Madrid}.

El {L:Ayuntamiento} abre de {L:lunes} a {L:viernes}.

Atentamente,
{P:Montserrat Ribas i Vilà}
Gestoría {L:Ribas}`,
  },
  {
    lang: 'es',
    kind: 'meeting notes',
    text: `Acta de la reunión del 12 de {L:febrero}
Asistentes: {P:Xoán Castro Pereira}, {P:Nerea Etxeberria}, {P:Jordi Soler}, {P:Lucía Martín}
Ausentes: {P:Pablo}

- {P:Nerea} presenta el presupuesto de {L:Marketing}.
- {P:Jordi} propone cambiar de proveedor en {L:Valencia}.
- Próxima reunión en la sede de {L:Bilbao}.`,
  },
  {
    lang: 'es',
    kind: 'chat',
    text: `oye, le he pasado el contrato a {P:Iker} para que lo firme. su madre {P:Begoña} dice que vive ahora en {A:Rúa do Hórreo 61, 3º A, Santiago}. lo mando allí?`,
  },
  {
    lang: 'es',
    kind: 'form',
    text: `SOLICITUD DE ALTA
Nombre: {P:MARÍA DEL CARMEN}
Apellidos: {P:FERNÁNDEZ DE LA TORRE}
Domicilio: {A:Avda. de la Constitución, 8, bajo}
Localidad: {L:Sevilla}`,
  },
  {
    lang: 'fr',
    kind: 'email',
    text: `Bonjour {P:Madame Benali},

Suite à notre échange, {P:Thibault Garnier} vous enverra le devis avant {L:jeudi}. Merci de nous confirmer l'adresse de livraison : {A:27 avenue Jean-Jaurès, 69007 Lyon}.

La {L:Banque Populaire} a bien reçu l'acompte.

Bien cordialement,
{P:Élodie Marchand}`,
  },
  {
    lang: 'fr',
    kind: 'ticket',
    text: `Incident 7731 — facture en double
Client : {P:Yannick Ngoma}
Technicien : {P:Claire Dubois}
Selon {P:Claire}, l'erreur vient de l'export {L:SAP} du mois de {L:mars}. Le client habite {A:5 bis rue des Tanneurs, 67000 Strasbourg}.`,
  },
  {
    lang: 'de',
    kind: 'letter',
    text: `{P:Frau Dr. Katharina Weiß}
{A:Schillerstraße 45}
{A:80336 München}

Sehr geehrte {P:Frau Dr. Weiß},

wie mit {P:Herrn Öztürk} besprochen, übersenden wir Ihnen den Vertrag. Die {L:Sparkasse} hat die Überweisung am {L:Dienstag} bestätigt.

Mit freundlichen Grüßen
{P:Matthias Brandt}
{L:Vertrieb}`,
  },
  {
    lang: 'de',
    kind: 'chat',
    text: `kannst du {P:Lena} sagen, dass das Paket an {A:Kastanienallee 12, 10435 Berlin} geht? laut {P:Jan} ist die alte Adresse in {L:Potsdam} nicht mehr aktuell`,
  },
  {
    lang: 'it',
    kind: 'email',
    text: `Gentile {P:Dott.ssa Ferraro},

le confermo l'appuntamento con l'avvocato {P:Lorenzo De Santis} per {L:martedì}. Lo studio si trova in {A:Corso Vittorio Emanuele II 112, 10121 Torino}.

Cordiali saluti,
{P:Chiara Colombo}
Segreteria {L:Studio} {L:Legale}`,
  },
  {
    lang: 'it',
    kind: 'meeting notes',
    text: `Verbale riunione
Presenti: {P:Alessandro Greco}, {P:Federica Moretti}, {P:Giuseppe Russo}
{P:Federica} aggiorna sul progetto {L:Aurora}: consegna a {L:giugno}. Secondo {P:Giuseppe} serve un altro sviluppatore a {L:Milano}.`,
  },
  {
    lang: 'pt',
    kind: 'email',
    text: `Olá {P:Rui},

O {P:Sr. Gonçalves} pediu que a fatura seja enviada para {A:Rua de Santa Catarina, 312, 4000-447 Porto}. A {L:Caixa Geral} já confirmou o pagamento.

Obrigado,
{P:Beatriz Nogueira}`,
  },
  {
    lang: 'pt',
    kind: 'ticket',
    text: `Chamado 5520
Solicitante: {P:Marcos Vinícius da Silva}
Responsável: {P:Tatiana Oliveira}
Segundo {P:Tatiana}, o erro ocorre só no {L:Chrome}. A filial de {L:Coimbra} também reportou.`,
  },
  {
    lang: 'en',
    kind: 'tsv',
    text: `name\temail_domain\tcountry
{P:Nguyen Van An}\texample.vn\t{L:Vietnam}
{P:Priyanka Chaudhary}\texample.in\t{L:India}
{P:Bjørn Haugen}\texample.no\t{L:Norway}`,
  },
  {
    lang: 'en',
    kind: 'notes',
    text: `Call with {L:Acme} {L:Health} on {L:Wednesday}. Their CTO, {P:Dmitri Volkov}, wants a pilot in {L:Warsaw} first. {P:Agnieszka Nowak} will handle the paperwork. {L:Hope} is that we sign before {L:June}.`,
  },
  {
    lang: 'en',
    kind: 'address block',
    text: `Please send the samples to:

{P:Dr. Oluwaseun Adeyemi}
Department of Biochemistry, University of Ibadan
{A:PMB 5017}
{A:Ibadan, Oyo State}`,
  },
  {
    lang: 'es',
    kind: 'csv',
    text: `nombre;apellidos;ciudad
{P:Aitana};{P:Goñi Larrañaga};{L:Pamplona}
{P:Rosalía};{P:Vázquez Otero};{L:Lugo}
{P:Pau};{P:Mas i Coll};{L:Girona}`,
  },
];
