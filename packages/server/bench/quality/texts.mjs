// Hand-written texts of the kinds people paste (e-mails, chats, tickets, meeting notes, forms,
// CSV and TSV, logs, commit messages, letters, address blocks) in the six languages and in the
// English of the other markets, with names of many origins. Markup: {P:...} a person's name,
// {A:...} a postal address (one line of it), {L:...} a capitalised word that looks like a name
// or an address and is not one (a company, product, place, month, weekday, team, job title,
// heading word, code identifier, or a given name used otherwise).
export const TEXTS = [
  {
    lang: 'en',
    kind: 'email',
    text: `From: {P:Rebecca Thornton} <rebecca.thornton@example.co.uk>
To: {P:Kwabena Asante} <k.asante@example.com>
Subject: Invoice query

Hi {P:Kwabena},

Our accounts team flagged invoice 2291. {P:Declan} thinks it was billed twice in {L:January}. Could you check with {P:Mrs Ogunleye} and let me know?

Thanks,
{P:Rebecca}`,
  },
  {
    lang: 'en',
    kind: 'email',
    text: `Dear {P:Dr Abernethy},

Following our call on {L:Tuesday}, I attach the referral for {P:Mr Callum Fraser}. His GP, {P:Dr Sunita Patel}, asked that results go to the practice at {A:42 Leith Walk}, {A:Edinburgh EH6 5AA}.

With best wishes,
{P:Morag Sinclair}
Practice Manager`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `{P:Jess}: did {P:Tom} send the slides?
{P:Amir}: not yet, he's in the {L:London} office today
{P:Jess}: ok. {L:Slack} him? {L:Marketing} wants them before lunch
{P:Amir}: will do. also {P:Chen Jing} joins {L:Monday}, can someone set up her {L:GitHub} access`,
  },
  {
    lang: 'en',
    kind: 'ticket',
    text: `Bug #1182: Export to {L:Excel} drops accents
Reported by: {P:Joaquín Herrera}
Assigned to: {P:Nadia Petrova}
Steps: open {L:Settings}, choose {L:Export}, pick {L:UTF-8}.
According to {P:Nadia}, the {L:CsvWriter} class ignores the encoding flag.`,
  },
  {
    lang: 'en',
    kind: 'meeting notes',
    text: `Board meeting — minutes
Present: {P:Samuel Otieno} (chair), {P:Akinyi Odhiambo}, {P:Brian Kiptoo}, {P:Mercy Wairimu}
Minutes by: {P:Faith Njeri}

{P:Samuel} opened the meeting. {P:Brian Kiptoo} reported that {L:Equity} {L:Bank} approved the loan. The {L:Mombasa} branch opens in {L:September}.`,
  },
  {
    lang: 'en',
    kind: 'letter',
    text: `{P:Mr Babatunde Adewale}
{A:7 Bourdillon Road}
{A:Ikoyi, Lagos 101233}

Dear {P:Mr Adewale},

RE: YOUR ACCOUNT

Thank you for your letter of 3 {L:May}. Our {L:Customer} {L:Service} manager, {P:Mrs Folake Oyelaran}, will contact you this week.

Yours faithfully,
{P:Hauwa Bello}
{L:Operations}`,
  },
  {
    lang: 'en',
    kind: 'form',
    text: `PATIENT REGISTRATION
Full name: {P:NOMVULA DLAMINI}
Date of birth: 12/04/1988
Address: {A:16 Umhlanga Rocks Drive, Durban 4320}
Emergency contact: {P:Themba Dlamini} (husband)
Referring doctor: {P:Dr A. Naidoo}`,
  },
  {
    lang: 'en',
    kind: 'csv',
    text: `id,full_name,department,office
101,{P:Oliver Bennett},{L:Finance},{L:Leeds}
102,{P:Ayesha Rahman},{L:Engineering},{L:London}
103,{P:Tendai Moyo},{L:Support},{L:Johannesburg}
104,{P:Mateus Costa},{L:Sales},{L:Lisbon}`,
  },
  {
    lang: 'en',
    kind: 'log',
    text: `[2024-06-01 08:00:12] auth: login ok user=jdoe
[2024-06-01 08:00:15] mailer: sent welcome to "{P:Gbemisola Ajayi}" <g.ajayi@example.ng>
[2024-06-01 08:02:40] billing: charge ok customer="{P:Rafael Domínguez}" amount=49.00
[2024-06-01 08:03:01] cron: {L:NightlyReport} finished in 812 ms`,
  },
  {
    lang: 'en',
    kind: 'commit message',
    text: `Add retry to payment webhook

{L:Stripe} sometimes answers 502 during deploys. We now retry three times.

Co-authored-by: {P:Yuki Sato} <yuki@example.dev>
Reviewed-by: {P:Marcus Holloway}`,
  },
  {
    lang: 'en',
    kind: 'notes',
    text: `Interview notes — candidate {P:Elif Kaya}
She currently works at {L:Trendyol} in {L:Istanbul}. Her manager, {P:Murat Aksoy}, would give a reference. Strong on {L:Python} and {L:React}. {P:Elif} prefers a start date in {L:August}.`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `yo {P:Mandla} where do I drop the keys? same place as last time? {A:88 Vilakazi Street, Orlando West}?
also tell {P:Zodwa} the {L:Uber} is booked for 6`,
  },
  {
    lang: 'en',
    kind: 'email',
    text: `Hello team,

Please welcome {P:Arjun Mehta}, who joins the {L:Data} {L:Platform} group as a senior engineer. {P:Arjun} worked with {P:Sofia Rossi} at {L:Google} for five years. {L:Virginia} will be his onboarding buddy.

Cheers,
{P:Hannah}`,
  },
  {
    lang: 'en',
    kind: 'notes',
    text: `Site visit summary. We met the landlord, {P:Mr. Farouk Haddad}, at the property on {A:221 Kenyatta Avenue, Nakuru}. His daughter {P:Layla} manages the bookings. The {L:Sunrise} {L:Hotel} next door is closed for repairs.`,
  },
  {
    lang: 'es',
    kind: 'email',
    text: `Hola {P:Ainhoa},

Te reenvío lo que me pasó {P:Andoni Urrutia}. Dice que la entrega es en {A:Calle Gran Vía, 15, 4º D, 48001 Bilbao} y que pregunten por {P:Koldo}.

El {L:martes} hablamos con {L:Iberdrola}.

Un abrazo,
{P:Mikel}`,
  },
  {
    lang: 'es',
    kind: 'letter',
    text: `{P:D.ª Pilar Lozano Sánchez}
{A:C/ San Vicente Mártir, 71, 5ª}
{A:46007 Valencia}

Estimada {P:Sra. Lozano}:

Le comunicamos que su solicitud ha sido aprobada. Para cualquier consulta puede dirigirse a {P:D. Ernesto Salas}, responsable de la oficina de {L:Valencia}.

Atentamente,
{P:Concepción Ruiz Medina}
Jefa de {L:Servicio}`,
  },
  {
    lang: 'es',
    kind: 'chat',
    text: `{P:Nuria}: has visto lo de {P:Oriol}?
{P:Pere}: sí, dice su hermano {P:Arnau} que se muda a {A:Carrer de Mallorca 401, 3r 2a}
{P:Nuria}: uf, {L:Barcelona} está carísimo
{P:Pere}: ya, pero trabaja en {L:Glovo}`,
  },
  {
    lang: 'es',
    kind: 'ticket',
    text: `Incidencia 3391 — Error al pagar con {L:Bizum}
Cliente: {P:Eva Castillo Romero}
Técnico asignado: {P:Sergio Domínguez}
Según {P:Sergio}, falla desde la actualización del {L:jueves}. La tienda de {L:Zaragoza} también lo reporta.`,
  },
  {
    lang: 'es',
    kind: 'meeting notes',
    text: `Reunión de coordinación — {L:Departamento} de {L:Ventas}
Presentes: {P:Manuel Ortiz}, {P:Ana Belén Molina}, {P:Rosa Iglesias}, {P:Xabier Irigoyen}
{P:Ana Belén} explica la campaña de {L:Navidad}. {P:Rosa} propone abrir en {L:Málaga}. Se acuerda que {P:Xabier} prepare el informe para {L:enero}.`,
  },
  {
    lang: 'es',
    kind: 'form',
    text: `FICHA DE CLIENTE
Nombre y apellidos: {P:Uxía Vilariño Rey}
DNI: 47382915V
Dirección: {A:Rúa Real, 22, 1º B, 15003 A Coruña}
Teléfono: 612 345 678
Comercial: {P:Brais Fernández}`,
  },
  {
    lang: 'es',
    kind: 'address block',
    text: `Enviar a:
{P:Joan Puigdemont Casals}
{A:Passeig de Gràcia, 92, 2n 1a}
{A:08008 Barcelona}

La {L:Calle} {L:Mayor} de {L:Alcalá} estaba cortada, así que el mensajero irá el {L:lunes}.`,
  },
  {
    lang: 'fr',
    kind: 'email',
    text: `Bonjour {P:Kevin},

Comme convenu avec {P:Mme Dubois}, je vous transmets le dossier de {P:M. Antoine Lefebvre}. Il habite désormais au {A:14 rue Nationale, 59000 Lille}.

{L:Orange} a coupé la ligne {L:lundi}, merci d'appeler son fils {P:Lucas} si besoin.

Cordialement,
{P:Sandrine Morel}
Service {L:Clients}`,
  },
  {
    lang: 'fr',
    kind: 'meeting notes',
    text: `Compte rendu — réunion du 4 {L:avril}
Participants : {P:Fatou Diop}, {P:Mathieu Roux}, {P:Inès Haddad}, {P:Jean-Marc Perrin}
{P:Fatou} présente le bilan de {L:Dakar}. Selon {P:Mathieu}, le projet {L:Horizon} prend du retard. {P:Jean-Marc} s'occupe du prestataire à {L:Nantes}.`,
  },
  {
    lang: 'fr',
    kind: 'form',
    text: `Nom : {P:BERTRAND}
Prénom : {P:Chloé}
Adresse : {A:8 allée des Cerisiers, 33600 Pessac}
Employeur : {L:Airbus}`,
  },
  {
    lang: 'de',
    kind: 'email',
    text: `Hallo {P:Sabine},

{P:Herr Krüger} hat angerufen: die Lieferung soll an {A:Hauptstraße 17, 69117 Heidelberg} gehen, nicht mehr nach {L:Mannheim}. Seine Kollegin {P:Birgit Hoffmann} schickt die Rechnung.

Viele Grüße
{P:Thomas}`,
  },
  {
    lang: 'de',
    kind: 'meeting notes',
    text: `Protokoll Teamrunde
Teilnehmer: {P:Jürgen Schmitz}, {P:Aylin Yıldız}, {P:Stefan Bauer}, {P:Maria Novak}
Entschuldigt: {P:Klaus Meier}
{P:Aylin} stellt das neue {L:Dashboard} vor. Laut {P:Stefan} fehlt noch die Freigabe vom {L:Betriebsrat}. Nächster Termin: {L:Donnerstag}.`,
  },
  {
    lang: 'de',
    kind: 'form',
    text: `Vorname: {P:Friedrich}
Nachname: {P:Zimmermann}
Anschrift: {A:Am Sonnenhang 3, 01099 Dresden}
Arbeitgeber: {L:Siemens} AG`,
  },
  {
    lang: 'it',
    kind: 'email',
    text: `Ciao {P:Francesca},

ti giro il numero di {P:Salvatore Esposito}, il tecnico che ci ha consigliato {P:Marco}. Abita in {A:Via Toledo 256, 80132 Napoli}.

La riunione con {L:Enel} è {L:venerdì}.

Un abbraccio,
{P:Valentina}`,
  },
  {
    lang: 'it',
    kind: 'letter',
    text: `Spett.le {L:Comune} di {L:Bologna}

Il sottoscritto {P:Gianluca Bertolini}, residente in {A:Via dell'Indipendenza 38, 40121 Bologna}, chiede il rinnovo del permesso.

Distinti saluti,
{P:Gianluca Bertolini}`,
  },
  {
    lang: 'it',
    kind: 'ticket',
    text: `Segnalazione 812 — stampante bloccata
Utente: {P:Roberta Mancini}
Operatore: {P:Davide Fontana}
Secondo {P:Davide}, il problema è il driver {L:Canon}. L'ufficio di {L:Genova} ha lo stesso guasto.`,
  },
  {
    lang: 'pt',
    kind: 'email',
    text: `Bom dia {P:Dona Fernanda},

O seu filho {P:Miguel} pediu para atualizar a morada para {A:Avenida da Liberdade, 245, 3º Esq., 1250-143 Lisboa}. A {L:EDP} já foi avisada.

Com os melhores cumprimentos,
{P:João Carvalho}
{L:Apoio} ao {L:Cliente}`,
  },
  {
    lang: 'pt',
    kind: 'meeting notes',
    text: `Ata da reunião
Participantes: {P:Luana Ferreira}, {P:Thiago Almeida}, {P:Inês Rocha}
{P:Thiago} informou que a obra em {L:Braga} atrasou. Segundo {P:Inês}, a {L:Sonae} quer rever o contrato em {L:outubro}.`,
  },
  {
    lang: 'en',
    kind: 'tsv',
    text: `employee\tmanager\tsite
{P:Kofi Boateng}\t{P:Linda Mensah}\t{L:Accra}
{P:Anja Kowalczyk}\t{P:Piotr Zieliński}\t{L:Kraków}
{P:Mehmet Arslan}\t{P:Zeynep Koç}\t{L:Ankara}`,
  },
  {
    lang: 'en',
    kind: 'email',
    text: `Hi all,

Quick update from the {L:Pretoria} office: {P:Sibusiso Mahlangu} is on leave until the 14th and {P:Annelie Botha} covers his clients. Deliveries still go to {A:1090 Arcadia Street, Hatfield, Pretoria 0083}.

{L:Thanks},
{P:Riaan}`,
  },
  {
    lang: 'en',
    kind: 'notes',
    text: `Lessons from the {L:Q3} launch: {L:Apple} {L:Pay} worked, {L:Android} had issues. {L:Grace} periods for renewals go up to 14 days. The {L:Marketing} {L:Director} asked for a post-mortem in {L:October}.`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `{P:Wambui}: pls send the parcel to {A:P.O. Box 10432-00100, Nairobi}
{P:Otieno}: ok, to your name or {P:Mama Njambi}?
{P:Wambui}: mine. my cousin {P:Kiprop} will collect it at {L:Kencom}`,
  },

  {
    lang: 'de',
    kind: 'notes',
    text: `Die {L:Besprechung} mit dem {L:Vertrieb} war kurz. {L:Herr} {L:Doktor} ist kein Name, aber {P:Frau Yilmaz} hat den {L:Bericht} für {L:März} fertig. Die {L:Kunden} in {L:Hamburg} warten auf das {L:Angebot}; {P:Dieter} ruft sie am {L:Freitag} an. Laut {L:Statistik} steigen die {L:Kosten}.`,
  },
  {
    lang: 'en',
    kind: 'notes',
    text: `Competitive Landscape Review

{L:Wells} {L:Fargo}, {L:Morgan} {L:Stanley} and {L:Goldman} {L:Sachs} all launched similar products. {L:Marks} & {L:Spencer} is piloting it in stores. Our contact there is {P:Priya Venkataraman}. {L:Ruby} on {L:Rails} remains the stack; {L:Jenkins} builds nightly.`,
  },
  {
    lang: 'en',
    kind: 'email',
    text: `Hi,

Quick one: {L:Chelsea} won again so {P:Dariusz} is in a good mood :) He asked whether {P:Chloe} and {P:Ben} can cover the {L:Friday} shift. {L:Mercedes} service is booked for {L:Thursday}.

{P:Oksana}`,
  },
  {
    lang: 'es',
    kind: 'notes',
    text: `Resumen: {L:Telefónica} y {L:Santander} firmaron el acuerdo en {L:Madrid}. {L:Mercedes} (la marca) patrocina el evento. La responsable del proyecto es {P:Remedios Caballero}; su adjunto, {P:Fermín}, viaja a {L:Sevilla} el {L:miércoles}. {L:Feliz} {L:Navidad} a todos.`,
  },
  {
    lang: 'fr',
    kind: 'notes',
    text: `Note de service

La {L:Direction} {L:Générale} annonce l'arrivée de {P:Aurélien Chevalier} au poste de directeur financier. Il remplace {P:Mme Sylvie Bonnet}, partie chez {L:Renault}. Les bureaux de {L:Marseille} ferment en {L:août}.`,
  },
  {
    lang: 'it',
    kind: 'chat',
    text: `{P:Lucia}: hai sentito {P:Enzo}?
{P:Paolo}: sì, è a {L:Torino} per la {L:Fiat}
{P:Lucia}: ok, digli che {P:Benedetta} ha mandato il preventivo`,
  },
  {
    lang: 'pt',
    kind: 'email',
    text: `Prezado {P:Sr. Joaquim Mendes},

Conforme combinado, a reunião com a {L:Vodafone} será na {L:Sexta-feira}. A nossa colega {P:Mariana Teixeira} levará a proposta.

Cumprimentos,
{P:Sérgio Pinto}`,
  },
  {
    lang: 'en',
    kind: 'commit message',
    text: `Rename UserAccount to Member in billing module

{L:UserAccount} and {L:AccountManager} were confusing next to the {L:Stripe} names. No behaviour change.

Signed-off-by: {P:Rohan Kapoor} <rohan@example.dev>`,
  },
  {
    lang: 'en',
    kind: 'chat',
    text: `[14:02] {P:Aoife}: is {P:Niamh} in today?
[14:03] {P:Ciarán}: no, she's at the {L:Galway} site with {P:Seamus O'Donnell}
[14:05] {P:Aoife}: grand. {L:Microsoft} {L:Teams} is down again btw`,
  },
  {
    lang: 'en',
    kind: 'ticket',
    text: `Ticket 20931 — refund not received
Customer: {P:Ngozi Eze}
Agent: {P:Tariq Hussain}
Notes: customer paid via {L:Paystack} on 2 {L:June}. {L:Victoria} {L:Island} branch confirmed. Her husband {P:Obinna} called twice.`,
  },
];
