// Texts of the same genres and languages as genres-heldout.mjs, with the same markup, written to
// tune the name rules on: `node names.mjs --show` lists their misses and false findings.
export const GENRES_DEV = [
  // ---------------------------------------------------------------- English
  {
    lang: 'en',
    kind: 'support chat',
    text: `Live chat — {L:Harbour} Energy
[08:55] {P:Callum Whitcombe}: morning, my smart meter stopped sending readings
[08:56] {P:Tasha} (Customer Care): Morning {P:Callum}! I can help with that. Is the account under your name?
[08:57] {P:Callum Whitcombe}: no it's my mum's, {P:Deirdre Whitcombe}
[08:58] {P:Tasha} (Customer Care): no problem. I can see {P:ravi} from our metering team spoke to her in May
[09:01] {P:Callum Whitcombe}: ok great. can you ask {P:niamh} to call me? she had the case before
[09:02] {P:Tasha} (Customer Care): I'll pass it on. Have a lovely day!`,
  },
  {
    lang: 'en',
    kind: 'cv',
    text: `{P:Adebayo Oluwaseyi Ogundipe}
Product Designer — Manchester — 07700 900123

PROFILE
Designer with eight years in fintech. Led research with {P:Rachel Whitfield} at {L:Monzo}.

EXPERIENCE
{L:Lead Product Designer}, {L:Starling Bank} (2020–present)
{L:UX Designer}, {L:Sainsbury's} (2016–2020), reporting to {P:Gemma Thistlethwaite}

REFERENCES
Available on request from Prof. {P:Helen Marchbank}, {L:Manchester Metropolitan University}`,
  },
  {
    lang: 'en',
    kind: 'obituary',
    text: `{P:McALLISTER, James "Jimmy"}
Died suddenly at home on 2nd February 2024, aged 71. Much loved husband of {P:Morag}, devoted father of {P:Euan} and {P:Kirsty}, and proud grandad of {P:Isla}. Brother of the late {P:Alasdair}.
Service at {L:Daldowie Crematorium} on Friday 9th February at 11am, thereafter at the {L:Bothwell Bridge Hotel}. Donations to {L:Marie Curie} in lieu of flowers.`,
  },
  {
    lang: 'en',
    kind: 'police report',
    text: `WITNESS STATEMENT
Name of witness: {P:Thomas Ekwueme}
Age if under 18: over 18
I was walking my dog along {L:Canal Street} at about 7pm when I saw two men arguing outside the {L:Queen Victoria} pub. One of them, who I now know to be {P:Darren Pickering}, pushed the other man to the ground. A woman I know as {P:Shaz} shouted at them to stop.
Statement taken by PC {P:Louise Hammond} 3391.`,
  },
  {
    lang: 'en',
    kind: 'insurance report',
    text: `Home insurance — claim summary
Claimant: Mrs {P:Bernadette Kinsella} (policy HH-220941)
Cause: escape of water from the flat above, occupied by Mr {P:Tariq Mahmood}.
Loss assessor {P:Niall Forde} ({L:Cunningham Lindsey}) visited on 14 March. The claimant's son, {P:Declan}, was present.
Contractor: {L:Mitchell & Sons} Plumbing. Reserve set at £4,200.`,
  },
  {
    lang: 'en',
    kind: 'real estate listing',
    text: `FOR SALE — 3 bed semi-detached, Edgbaston
{A:41 Harborne Road, Birmingham B15 3BU}
Close to {L:Edgbaston Stadium} and the {L:Queen Elizabeth} Hospital.
Viewings through {P:Jasmine Okoro} at {L:Coldwell Banker} Birmingham, or ask for {P:Stuart} on Saturdays.
Offers over £385,000.`,
  },
  {
    lang: 'en',
    kind: 'slack export',
    text: `#design-reviews
{P:Hyun-woo Park}  2:14 PM
@{P:maria.santos} can you take a look at the onboarding flow?
{P:Maria Santos}  2:20 PM
sure, after my 1:1 with {P:Nkechi}. did {P:Oscar} sign off on the copy?
{P:Oscar Lindgren}  2:31 PM
yep, {L:Legal} is happy too`,
  },
  {
    lang: 'en',
    kind: 'wedding invitation',
    text: `Mr and Mrs {P:Graham Featherstone}
request the pleasure of your company
at the marriage of their daughter
{P:Eleanor Rose}
to
Mr {P:Kwabena Asare-Boateng}
at {L:St Mary's Church}, Cheltenham
on Saturday 3rd August at 2 o'clock
RSVP {P:Eleanor} by 1st June`,
  },
  {
    lang: 'en',
    kind: 'all-caps form',
    text: `NEXT OF KIN FORM
PATIENT SURNAME: {P:FITZPATRICK}
PATIENT FORENAME(S): {P:COLM ANTHONY}
NEXT OF KIN: {P:FITZPATRICK, ORLA} (WIFE)
GP: DR {P:R. SUBRAMANIAM}, {L:ROCKFIELD MEDICAL CENTRE}
COMPLETED BY: NURSE {P:J. OKONJO}`,
  },
  {
    lang: 'en',
    kind: 'forum post',
    text: `Re: Best solicitor for probate in Leeds?
posted by YorkshireLass

We used {P:Harriet Bamford} at {L:Ware & Kay}, very thorough. My brother-in-law went to {L:Wilkin Chapman} and dealt with a Mr {P:Patel} who was also good.
Thanks {P:Kev_in_Leeds}, your checklist helped loads!
— {P:Sue}`,
  },
  {
    lang: 'en',
    kind: 'ocr text',
    text: `DELIVERY N0TE   No. 44172
Deliver to: Mr {P:Oluwatobi Adeyemi-Clarke}
{A:Unit 7, Riverside Busi-
ness Park, Leeds LS11 5HR}
Driver: {P:G. Nowak}
Received in good condi-
tion by: {P:T. Adeyemi}`,
  },
  // ---------------------------------------------------------------- Spanish
  {
    lang: 'es',
    kind: 'support chat',
    text: `Chat {L:Iberdrola} – Atención al cliente
[10:12] {P:Ainhoa} (Iberdrola): ¡Hola! Soy {P:Ainhoa}, ¿en qué puedo ayudarte?
[10:13] {P:Fermín Oyarzabal}: hola, me han cobrado dos veces el recibo de marzo
[10:14] {P:Ainhoa} (Iberdrola): Vaya, lo siento {P:Fermín}. ¿El contrato está a tu nombre?
[10:15] {P:Fermín Oyarzabal}: no, a nombre de mi madre, {P:Maite Lasa}
[10:16] {P:Ainhoa} (Iberdrola): Perfecto. Pregunta a {P:joseba} en la oficina de Tolosa, él lo gestiona.`,
  },
  {
    lang: 'es',
    kind: 'cv',
    text: `CURRÍCULUM
{P:María José Ballesteros Quiroga}
Valencia · mj.ballesteros@example.es

EXPERIENCIA PROFESIONAL
{L:Jefa de Proyecto}, {L:Mercadona} (2019 – actualidad)
Coordinación con {P:Vicente Llorens} y el equipo de {L:Logística}.
{L:Consultora Senior}, {L:Accenture} (2014 – 2019)

REFERENCIAS
Dr. {P:Salvador Climent}, {L:Universitat de València}`,
  },
  {
    lang: 'es',
    kind: 'obituary',
    text: `DON {P:BENITO ARGÜELLES CANGAS}
Falleció en Oviedo el 11 de enero de 2024, a los 92 años de edad.
Su esposa, Dña. {P:Amparo Suárez}; sus hijos, {P:Marcelino} y {P:Covadonga}; nietos, {P:Pelayo} y {P:Xana}, y demás familia.
El funeral se celebrará en la iglesia de {L:San Juan el Real}. Tanatorio {L:Los Arenales}, sala 3.`,
  },
  {
    lang: 'es',
    kind: 'police report',
    text: `DENUNCIA
Denunciante: {P:Ezequiel Pardo Villaverde}, con domicilio en {A:Rúa do Hórreo 61, 15702 Santiago de Compostela}.
Manifiesta que sobre las 19:00 horas, mientras estaba con su amigo {P:Brais}, un individuo le sustrajo la cartera. Según explicó {P:Ezequiel}, el autor vestía una sudadera del {L:Celta}.
Agente: {P:Lucía Figueroa}, n.º 88123`,
  },
  {
    lang: 'es',
    kind: 'insurance report',
    text: `Parte amistoso – {L:Mapfre}
Asegurado: {P:Rafael Domínguez Cuesta}
Conductor contrario: {P:Natalia Soriano}
Descripción: circulaba por la {L:Gran Vía} cuando el vehículo de la señora {P:Soriano} ({L:Opel} {L:Corsa}) invadió el carril. Habló con {P:Inmaculada Prieto} de {L:Allianz} esa misma tarde.
Perito asignado: {P:Gonzalo Heredia}`,
  },
  {
    lang: 'es',
    kind: 'real estate listing',
    text: `Se alquila ático con terraza
{A:Calle Alfonso I, 18, 5º, 50003 Zaragoza}
Junto a la {L:Basílica del Pilar}. 2 habitaciones, calefacción central.
Inmobiliaria {L:Tecnocasa} – pregunta por {P:Sheila} o llama a {P:Arturo Lacasa}: 976 33 21 04.`,
  },
  {
    lang: 'es',
    kind: 'invoice',
    text: `FACTURA SIMPLIFICADA 2024/118
{L:Ferretería Hermanos García} S.L.
Cliente: {P:GÓMEZ PASCUAL, ROSARIO}
Domicilio: {A:C/ San Vicente Mártir 77, 46007 Valencia}
Le atendió: {P:Paco}
Gracias por su compra`,
  },
  {
    lang: 'es',
    kind: 'wedding invitation',
    text: `Nos casamos
{P:Nerea} & {P:Iñaki}
Con la ilusión de compartir este día con vosotros, os invitamos a nuestra boda el sábado 12 de octubre en la {L:Ermita de San Juan de Gaztelugatxe}.
Después lo celebraremos en el {L:Palacio Urgoiti}.
Confirmad asistencia a {P:Nerea Aldekoa} o a {P:Iñaki Larrañaga}.`,
  },
  {
    lang: 'es',
    kind: 'forum post',
    text: `Re: Problemas con el casero
Mensaje de la_chica_del_tren

Yo estuve igual el año pasado. Me llamo {P:Raquel}, vivo en Lavapiés y mi casero, Don {P:Evaristo}, tampoco devolvía la fianza. Me ayudó mucho la abogada {P:Lidia Montenegro} del sindicato de inquilinas.
Gracias {P:Héctor} por el enlace. Un saludo,
{P:Raquel}`,
  },
  {
    lang: 'es',
    kind: 'all-caps form',
    text: `SOLICITUD DE EMPADRONAMIENTO
PRIMER APELLIDO: {P:CHAVARRÍA}
SEGUNDO APELLIDO: {P:OLAETA}
NOMBRE: {P:AINARA}
DOMICILIO: {A:CALLE ZAMUDIO 6, 2º D, 48930 GETXO}
FIRMA DEL SOLICITANTE: {P:A. CHAVARRÍA}`,
  },
  // ---------------------------------------------------------------- French
  {
    lang: 'fr',
    kind: 'support chat',
    text: `Discussion – {L:SNCF} Connect
[17:40] {P:Romane} (SNCF) : Bonjour, je suis {P:Romane}, que puis-je faire pour vous ?
[17:41] {P:Étienne Courtois} : bonjour, mon billet Paris-Lyon a été annulé
[17:42] {P:Romane} (SNCF) : Je suis désolée, {P:Étienne}. La réservation est à votre nom ?
[17:42] {P:Étienne Courtois} : non, au nom de ma femme {P:Nadia Courtois}
[17:44] {P:Romane} (SNCF) : C'est noté. Demandez à {P:lucas} au guichet, il pourra vous rembourser.`,
  },
  {
    lang: 'fr',
    kind: 'cv',
    text: `CV – {P:Quentin Baptiste-Lemaire}
Ingénieur logiciel, Toulouse

Expérience
{L:Développeur Senior}, {L:Airbus} (2018 – aujourd'hui)
Travail en binôme avec {P:Amandine Ferrand} sur les outils de maintenance.
{L:Stagiaire}, {L:Thales} (2017)

Références : M. {P:Olivier Tessier}, {L:chef de service}, {L:Airbus}`,
  },
  {
    lang: 'fr',
    kind: 'obituary',
    text: `Saint-Brieuc – Carnac
Mme {P:Yvonne Le Floch}, née {P:Guillou},
son épouse ; {P:Loïc} et {P:Gwenaëlle}, ses enfants ; {P:Maël}, {P:Enora} et {P:Titouan}, ses petits-enfants,
ont la tristesse de vous faire part du décès de
M. {P:Jean-Yves Le Floch}
survenu le 15 mars, à l'âge de 84 ans.
La cérémonie aura lieu jeudi en l'église {L:Notre-Dame-d'Espérance}.`,
  },
  {
    lang: 'fr',
    kind: 'police report',
    text: `Main courante n° 2024/00415
Se présente M. {P:Rachid Bensalem}, qui déclare que son voisin, {P:Gérard Pinson}, fait du bruit toutes les nuits.
Selon le déclarant, {P:Gérard} aurait menacé son fils {P:Ilyes}. Une médiation avec Mme {P:Claire Dufresne}, médiatrice de la mairie, est proposée.
Agent : {P:Sylvain Morel}`,
  },
  {
    lang: 'fr',
    kind: 'real estate listing',
    text: `À vendre – Maison de ville, Bordeaux Chartrons
{A:17 rue Notre-Dame, 33000 Bordeaux}
Proche de la {L:Cité du Vin} et des quais. 4 chambres, jardin.
Contact : {P:Clémence Daguerre}, {L:Century 21} Chartrons – ou demandez {P:Hugo} en agence.`,
  },
  {
    lang: 'fr',
    kind: 'invoice',
    text: `FACTURE N° F24-0088
Émetteur : {L:Plomberie Martin} & Fils SARL
Client : Mme {P:Bénédicte Vauclair}
Adresse d'intervention : {A:5 impasse des Glycines, 44300 Nantes}
Technicien : {P:Kévin}
Cordialement,
{P:Alain Martin}`,
  },
  {
    lang: 'fr',
    kind: 'wedding invitation',
    text: `{P:Juliette} & {P:Aurélien}
ont le bonheur de vous annoncer leur mariage
le samedi 22 juin 2024 à la mairie d'{L:Annecy},
suivi d'une réception au {L:Château de Menthon}.
Merci de confirmer votre présence auprès de {P:Juliette Berthier} avant le 1er mai.`,
  },
  {
    lang: 'fr',
    kind: 'forum post',
    text: `Re: Quel notaire pour une succession à Nice ?
Posté par marius06

Nous sommes passés par Maître {P:Castellani}, très pro. Ma belle-sœur {P:Sandrine} a préféré Me {P:Aubert}, plus rapide.
Merci {P:Jojo_du_Var} pour ton retour ! Cordialement,
{P:Marius}`,
  },
  {
    lang: 'fr',
    kind: 'all-caps form',
    text: `FICHE D'INSCRIPTION
NOM : {P:DIALLO}
PRÉNOM(S) : {P:FATOUMATA BINTOU}
NOM DU RESPONSABLE LÉGAL : {P:DIALLO, SEYDOU}
ADRESSE : {A:8 RUE DES ROSIERS, 93100 MONTREUIL}
SIGNATURE : {P:S. DIALLO}`,
  },
  {
    lang: 'fr',
    kind: 'delivery note',
    text: `BON DE LIVRAISON n° BL-55021
Transporteur : {L:Geodis}
Destinataire : {P:Arnaud Vercheval}
{A:Zone artisanale des Prés, 12 rue de l'Industrie
59700 Marcq-en-Barœul}
Réceptionné par : {P:A. Vercheval}
Chauffeur : {P:Mohamed}`,
  },
  // ---------------------------------------------------------------- German
  {
    lang: 'de',
    kind: 'support chat',
    text: `Kundenchat – {L:Vodafone}
{P:Leonie} (Vodafone): Hallo, ich bin {P:Leonie}. Wie kann ich helfen?
Kunde: hi, ich heiße {P:Sebastian Wendt}, meine Rechnung ist viel zu hoch
{P:Leonie} (Vodafone): Danke, Herr {P:Wendt}. Läuft der Vertrag auf Sie?
Kunde: nein auf meine Frau {P:Anja Wendt-Krüger}
{P:Leonie} (Vodafone): Alles klar. Fragen Sie bitte {P:jonas} im Shop, er kennt den Fall.`,
  },
  {
    lang: 'de',
    kind: 'cv',
    text: `LEBENSLAUF
Persönliche Daten
Name: {P:Maximilian Graf von Eltz}
Geburtsort: Koblenz

Berufserfahrung
2020 – heute  {L:Syndikusanwalt}, {L:Deutsche Bahn} AG
  Zusammenarbeit mit Dr. {P:Henrike Stolze} im Vertragsmanagement
2016 – 2020  {L:Associate}, {L:Freshfields}

Sprachen: Englisch, Französisch`,
  },
  {
    lang: 'de',
    kind: 'obituary',
    text: `Wir trauern um unsere liebe Mutter, Oma und Uroma
{P:Gertrud Bäumler}
geb. {P:Steinhauer}
* 12.04.1931  † 02.02.2024
In Liebe: {P:Wolfgang} und {P:Renate Bäumler}, {P:Sigrid Haas} mit Familie
Die Beisetzung findet im engsten Familienkreis statt. Traueradresse: {A:Bestattungshaus Riedl, Rosenheimer Straße 40, 83022 Rosenheim}`,
  },
  {
    lang: 'de',
    kind: 'police report',
    text: `Unfallbericht – Polizeiinspektion Würzburg
Beteiligte 1: {P:Jürgen Hafner}, Fahrer des {L:BMW} 320d
Beteiligte 2: {P:Nadine Oberländer}, Radfahrerin
Laut Zeuge {P:Kemal Arslan} bog Herr {P:Hafner} ohne zu blinken ab. Frau {P:Oberländer} wurde leicht verletzt und ins {L:Juliusspital} gebracht.
Aufgenommen von PHK {P:Stefanie Lorenz}.`,
  },
  {
    lang: 'de',
    kind: 'insurance report',
    text: `Schadenmeldung – {L:Allianz} Hausrat
Versicherungsnehmer: {P:Torsten Albrecht}
Schadentag: 05.03.2024
Hergang: Wasserrohrbruch in der Wohnung von Nachbarin Frau {P:Elke Brandl}. Der Hausmeister, Herr {P:Novak}, hat das Wasser abgestellt.
Sachverständiger: Dipl.-Ing. {P:Holger Pfeiffer}`,
  },
  {
    lang: 'de',
    kind: 'real estate listing',
    text: `3-Zimmer-Altbauwohnung in Leipzig-Gohlis zu verkaufen
{A:Menckestraße 27, 04155 Leipzig}
Nähe {L:Rosental} und {L:Zoo Leipzig}. Balkon, Dielenboden.
Ihre Ansprechpartnerin: {P:Constanze Wilde}, {L:Engel & Völkers} Leipzig
Besichtigung nach Vereinbarung mit Herrn {P:Scholz}.`,
  },
  {
    lang: 'de',
    kind: 'invoice',
    text: `Rechnung Nr. 2024-332
{L:Elektro Maier} GmbH
Kunde: {P:Ursula Kaminski}
Lieferadresse: {A:Birkenweg 3, 71634 Ludwigsburg}
Monteur: {P:Dennis}
Mit freundlichen Grüßen
{P:Rolf Maier}`,
  },
  {
    lang: 'de',
    kind: 'wedding invitation',
    text: `Wir heiraten!
{P:Johanna Seidel} & {P:Elias Brückner}
Am 31. August 2024 um 14 Uhr in der {L:Frauenkirche} Dresden
Anschließend feiern wir im {L:Schloss Albrechtsberg}.
Bitte gebt {P:Johanna} bis zum 30. Juni Bescheid.
Grüß Oma {P:Hilde} von uns!`,
  },
  {
    lang: 'de',
    kind: 'forum post',
    text: `Re: Steuerberater in Hamburg gesucht
Geschrieben von hanseat_88

Ich bin seit Jahren bei Frau Dr. {P:Petersen} in Altona, sehr zu empfehlen. Ein Kollege schwört auf {L:Ecovis}.
Danke {P:Matze}, dein Tipp mit der Grundsteuer war Gold wert!
VG {P:Hauke}`,
  },
  {
    lang: 'de',
    kind: 'ocr text',
    text: `MIETVERTRAG
zwischen Herrn {P:Rüdiger Feld-
mann}, {A:Eichendorffstr. 5, 30175 Hannover}
(Vermieter) und
Frau {P:Zeynep Çelik} (Mieterin)
Unterschr1ft Vermieter: {P:R. Feldmann}`,
  },
  // ---------------------------------------------------------------- Italian
  {
    lang: 'it',
    kind: 'support chat',
    text: `Chat – Servizio clienti {L:Enel} Energia
[15:20] {P:Sara} (Enel): Salve, sono {P:Sara}. Come posso aiutarla?
[15:21] {P:Girolamo Cusumano}: buongiorno, la bolletta di febbraio è sbagliata
[15:22] {P:Sara} (Enel): Mi dispiace, {P:Girolamo}. L'utenza è intestata a lei?
[15:23] {P:Girolamo Cusumano}: no, a mia sorella {P:Concetta Cusumano}
[15:24] {P:Sara} (Enel): Va bene. Chieda a {P:francesco} allo sportello di Palermo.`,
  },
  {
    lang: 'it',
    kind: 'cv',
    text: `Curriculum Vitae – {P:Beatrice Andreoli}
Milano · 347 1122334

ESPERIENZA
{L:Project Manager}, {L:Pirelli} & C. S.p.A. (2018 – oggi)
Ho lavorato con {P:Tommaso Fumagalli} sul nuovo stabilimento di Settimo.
{L:Consulente}, {L:KPMG} (2014 – 2018)

REFERENZE
Prof. {P:Raffaele Iannuzzi}, {L:Università Bocconi}`,
  },
  {
    lang: 'it',
    kind: 'obituary',
    text: `Serenamente è mancato
{P:Giuseppe "Peppino" Lo Presti}
di anni 90
Lo annunciano la moglie {P:Carmela}, i figli {P:Salvatore} con {P:Rita}, {P:Angela} con {P:Nino}, i nipoti e parenti tutti.
Il rosario sarà recitato domani alle 18 nella chiesa di {L:Santa Maria di Gesù}.
Si ringrazia il personale dell'{L:Ospedale Cannizzaro}.`,
  },
  {
    lang: 'it',
    kind: 'police report',
    text: `RELAZIONE DI SERVIZIO
Il sottoscritto Ag. {P:Marco Pellegrino}, in servizio presso la Questura di Genova, riferisce che alle ore 02:30 è intervenuto presso il bar {L:Da Gino}, dove il titolare {P:Luigi Canepa} segnalava una lite. Secondo il cameriere, {P:Kristian Hoxha}, i due uomini si conoscevano.
Presente anche il sig. {P:Walter Repetto}, residente in {A:Via XX Settembre 41, 16121 Genova}.`,
  },
  {
    lang: 'it',
    kind: 'real estate listing',
    text: `Affittasi bilocale arredato – Roma Trastevere
{A:Lungotevere degli Anguillara 12, 00153 Roma}
A due passi da {L:Piazza di Santa Maria} e dall'{L:Isola Tiberina}.
Contattare {P:Federica Santangelo} di {L:Gabetti} oppure chiedi a {P:marco} in agenzia.`,
  },
  {
    lang: 'it',
    kind: 'invoice',
    text: `FATTURA N. 77/2024
Fornitore: {L:Ferrero} S.p.A.
Destinatario: {P:Cristina Baldini}
Sede: {A:Viale Monza 140, 20127 Milano}
Referente commerciale: {P:Lorenzo Negri}
Cordiali saluti,
{P:Lorenzo}`,
  },
  {
    lang: 'it',
    kind: 'wedding invitation',
    text: `Oggi sposi!
{P:Aurora} e {P:Filippo}
sono lieti di invitarvi al loro matrimonio
che si terrà il 7 giugno 2025 nella {L:Chiesa di San Francesco} ad Assisi.
Il ricevimento seguirà presso {L:Borgo dei Conti}.
Per conferme: {P:Aurora Cecchetti}, 333 4455667`,
  },
  {
    lang: 'it',
    kind: 'forum post',
    text: `Re: Meccanico onesto a Padova?
Inviato da: bici_e_motori

Vai da {P:Gianni} in via Facciolati, mi ha sistemato la {L:Punto} a poco. Ne ho parlato anche con {P:Loredana Zanon} del gruppo e conferma.
@{P:fabio_pd} grazie della dritta!
Saluti, {P:Michele}`,
  },
  {
    lang: 'it',
    kind: 'all-caps form',
    text: `MODULO DI ISCRIZIONE
COGNOME: {P:DE ROSA}
NOME: {P:ANNA CHIARA}
GENITORE: {P:DE ROSA, VINCENZO}
INDIRIZZO: {A:VIA TOLEDO 256, 80134 NAPOLI}
FIRMA: {P:V. DE ROSA}`,
  },
  {
    lang: 'it',
    kind: 'delivery note',
    text: `DOCUMENTO DI TRASPORTO N. 318
Mittente: {L:Barilla} G. e R. Fratelli S.p.A.
Destinatario: {P:Ottavio Ricci}
Luogo di consegna: {A:Strada Statale 9, km 12, 43126 Parma}
Vettore: {L:DHL}
Firma conducente: {P:Ionuț Popescu}`,
  },
  // ---------------------------------------------------------------- Portuguese
  {
    lang: 'pt',
    kind: 'support chat',
    text: `Chat {L:MEO} – Apoio ao Cliente
[12:03] {P:Joana} (MEO): Olá, sou a {P:Joana}. Como posso ajudar?
[12:04] {P:Bernardo Sousa Pires}: olá, a net está muito lenta
[12:05] {P:Joana} (MEO): Lamento, {P:Bernardo}. O contrato está no seu nome?
[12:05] {P:Bernardo Sousa Pires}: não, no nome da minha avó, {P:Deolinda Pires}
[12:07] {P:Joana} (MEO): Obrigada. Pergunte ao {P:tiago} na loja, ele trata disso.`,
  },
  {
    lang: 'pt',
    kind: 'cv',
    text: `CURRICULUM VITAE
{P:Leonor Castelo Branco}
Lisboa · leonor.cb@example.pt

EXPERIÊNCIA PROFISSIONAL
{L:Diretora Financeira}, {L:Jerónimo Martins} (2019 – presente)
Reporte direto ao {L:CEO}, {P:Pedro Soares dos Santos}.
{L:Auditora}, {L:PwC} (2012 – 2019)

REFERÊNCIAS
Prof. {P:Miguel Athayde}, {L:Nova SBE}`,
  },
  {
    lang: 'pt',
    kind: 'obituary',
    text: `FALECEU
{P:José Augusto Figueiredo}
(Zé da Padaria)
natural de Viseu, com 83 anos. Sua esposa {P:Rosa Maria}, filhos {P:Carlos} e {P:Fátima}, noras, genro e netos participam o seu falecimento.
O funeral realiza-se hoje, saindo da Capela de {L:São Miguel} para o cemitério local.`,
  },
  {
    lang: 'pt',
    kind: 'police report',
    text: `BOLETIM DE OCORRÊNCIA Nº 4421/2024
Comunicante: {P:Francisca Helena Duarte}, residente na {A:Rua Augusta 155, 2.º, 1100-048 Lisboa}
Relato: a comunicante estava com o {P:Gonçalo Matias} quando foi abordada por um homem. Segundo ela, o suspeito fugiu pela {L:Rua do Ouro}. Falou também com a Dona {P:Graciete}, dona da loja.
Agente: {P:Hugo Valente}`,
  },
  {
    lang: 'pt',
    kind: 'real estate listing',
    text: `Vende-se moradia T4 em Cascais
{A:Avenida Rei Humberto II de Itália 1450, 2750-642 Cascais}
Perto da {L:Boca do Inferno} e do {L:Casino Estoril}.
Consultora: {P:Mafalda Portugal} – {L:Remax} Cascais
Fale com o {P:Ricardo} para agendar visita.`,
  },
  {
    lang: 'pt',
    kind: 'invoice',
    text: `FATURA FT 2024/331
{L:Pastelaria Cunha} Lda.
Cliente: {P:Vasco Moreira da Silva}
Morada: {A:Rua de Cedofeita 212, 4050-174 Porto}
Atendido por: {P:Célia}
Obrigado pela preferência!`,
  },
  {
    lang: 'pt',
    kind: 'wedding invitation',
    text: `{P:Camila Ribeiro} & {P:Lucas Andrade}
Com a bênção de Deus e de nossos pais,
{P:Marcos} e {P:Sandra Ribeiro}
{P:Paulo} e {P:Cristina Andrade},
convidamos para a cerimônia do nosso casamento, no dia 15 de novembro, na {L:Paróquia Nossa Senhora do Brasil}, São Paulo.`,
  },
  {
    lang: 'pt',
    kind: 'forum post',
    text: `Re: Advogado trabalhista em Belo Horizonte?
Postado por mineirinho_bh

Fui atendido pela Dra. {P:Vanessa Lacerda} e ganhei a causa. Meu cunhado {P:Wagner} recomenda o escritório {L:Pinheiro Neto}.
Valeu {P:Thiagão} pela ajuda!
Abraços, {P:Ronaldo}`,
  },
  {
    lang: 'pt',
    kind: 'all-caps form',
    text: `FICHA DE INSCRIÇÃO
NOME COMPLETO: {P:JOÃO PEDRO ALMEIDA ANTUNES}
NOME DO PAI: {P:ARMANDO ANTUNES}
NOME DA MÃE: {P:GLÓRIA ALMEIDA}
MORADA: {A:RUA DO SOL 14, 3000-393 COIMBRA}
ASSINATURA: {P:J. P. ANTUNES}`,
  },
  {
    lang: 'pt',
    kind: 'delivery note',
    text: `GUIA DE TRANSPORTE GT 2024/0771
Remetente: {L:Continente}
Destinatário: {P:Sílvia Antunes}
Local de descarga: {A:Caixa Postal 1021, 4711-911 Braga}
Motorista: {P:Anderson Freitas}
Recebi: {P:S. Antunes}`,
  },
  // ---------------------------------------------------------------- Dutch
  {
    lang: 'nl',
    kind: 'support chat',
    text: `Chatgesprek – {L:KPN}
[16:10] {P:Daan} (KPN): Hoi! Ik ben {P:Daan}, waarmee kan ik helpen?
[16:11] {P:Fleur Jansen-Wolters}: hoi, mijn tv-pakket werkt niet meer
[16:12] {P:Daan} (KPN): Vervelend, {P:Fleur}. Staat het contract op uw naam?
[16:13] {P:Fleur Jansen-Wolters}: nee, op naam van mijn vader {P:Hendrik Wolters}
[16:14] {P:Daan} (KPN): Duidelijk. Vraag het even aan {P:sven} in de winkel.`,
  },
  {
    lang: 'nl',
    kind: 'cv',
    text: `{P:Maarten van der Linden}
Financieel analist – Den Haag

Werkervaring
{L:Senior Controller}, {L:Philips} (2019 – heden)
Samenwerking met {P:Priscilla Kromowidjojo} aan de jaarrekening.
{L:Accountant}, {L:Deloitte} (2014 – 2019)

Referenties: dr. {P:Ewout Brouwer}, {L:Universiteit Leiden}`,
  },
  {
    lang: 'nl',
    kind: 'obituary',
    text: `Na een lang en liefdevol leven is overleden mijn lieve man, onze vader en opa
{P:Cornelis "Kees" de Graaf}
Zwolle, 3 mei 1935 – Kampen, 9 maart 2024
{P:Aaltje de Graaf-Visser}
{P:Jan} en {P:Ineke}
{P:Gerda} en {P:Bert}
De afscheidsdienst is in de {L:Bovenkerk} te Kampen.`,
  },
  {
    lang: 'nl',
    kind: 'police report',
    text: `Mutatie – Politie Utrecht
Melder {P:Yusuf Demir} verklaarde dat zijn scooter is beschadigd. Volgens zijn buurvrouw, {P:Marloes Smit}, stond een man bij de scooter. Agent {P:Ricardo Tromp} heeft de melder gesproken.
Adres melder: {A:Amsterdamsestraatweg 240, 3551 CX Utrecht}`,
  },
  {
    lang: 'nl',
    kind: 'real estate listing',
    text: `Te huur: appartement met dakterras
{A:Laan van Meerdervoort 315, 2563 AL Den Haag}
Vlakbij het {L:Westbroekpark} en de {L:Scheveningse Bosjes}.
Verhuurmakelaar: {P:Sophie van Dijk} ({L:Vesteda})
Vragen? Mail {P:Tim} van het verhuurteam.`,
  },
  {
    lang: 'nl',
    kind: 'invoice',
    text: `FACTUUR 2024-117
{L:Schildersbedrijf Jansen} B.V.
Klant: {P:Marijke Dekker}
Adres: {A:Dorpsstraat 44, 1182 JE Amstelveen}
Uitgevoerd door: {P:Gijs}
Met vriendelijke groet,
{P:Arjan Jansen}`,
  },
  {
    lang: 'nl',
    kind: 'wedding invitation',
    text: `{P:Lieke} en {P:Stijn}
gaan trouwen!
Op zaterdag 14 juni 2025 zeggen wij ja in het {L:Stadhuis van Delft}.
Feest in {L:Hotel De Plataan}.
Laat het ons weten via {P:Lieke Verbeek} vóór 1 april.`,
  },
  {
    lang: 'nl',
    kind: 'forum post',
    text: `Re: Goede huisarts in Groningen?
Bericht van stadjer_99

Wij zitten bij dokter {P:Veenstra} aan de Oosterweg en zijn heel tevreden. Mijn zus {P:Anouk} zit bij {L:Gezondheidscentrum Oosterpoort}.
Bedankt {P:Rikkert} voor het delen!
Groetjes, {P:Mirjam}`,
  },
  {
    lang: 'nl',
    kind: 'all-caps form',
    text: `INSCHRIJFFORMULIER SPORTVERENIGING
ACHTERNAAM: {P:DE JONG}
VOORNAAM: {P:PIETER}
OUDER/VERZORGER: {P:DE JONG, ELS}
ADRES: {A:BEETHOVENLAAN 12, 3818 PB AMERSFOORT}
HANDTEKENING: {P:E. DE JONG}`,
  },
  {
    lang: 'nl',
    kind: 'delivery note',
    text: `PAKBON 2024-8812
Verzender: {L:Bol.com}
Ontvanger: {P:Bram Hoogendoorn}
{A:Postbus 1155
1000 BD Amsterdam}
Bezorger: {P:Sander}
Handtekening ontvanger: {P:B. Hoogendoorn}`,
  },
  // ---------------------------------------------------------------- Polish
  {
    lang: 'pl',
    kind: 'support chat',
    text: `Czat – {L:Allegro} Obsługa
[13:20] {P:Weronika} (Allegro): Cześć, jestem {P:Weronika}, w czym mogę pomóc?
[13:21] {P:Dawid Kozłowski}: hej, paczka nie dotarła
[13:22] {P:Weronika} (Allegro): Przykro mi, {P:Dawid}. Czy konto jest na Ciebie?
[13:23] {P:Dawid Kozłowski}: nie, na siostrę, {P:Aleksandra Kozłowska}
[13:24] {P:Weronika} (Allegro): Dzięki. Zapytaj {P:bartka} z magazynu, on to sprawdzi.`,
  },
  {
    lang: 'pl',
    kind: 'cv',
    text: `{P:Magdalena Zawadzka-Nowicka}
Specjalistka ds. HR – Wrocław

DOŚWIADCZENIE ZAWODOWE
{L:HR Business Partner}, {L:Volvo} Polska (2019 – obecnie)
Współpraca z {P:Krzysztofem Michalskim} przy rekrutacji inżynierów.
{L:Rekruterka}, {L:Randstad} (2015 – 2019)

REFERENCJE
Prof. {P:Jadwiga Sobolewska}, {L:Uniwersytet Wrocławski}`,
  },
  {
    lang: 'pl',
    kind: 'obituary',
    text: `Z ogromnym smutkiem zawiadamiamy, że odszedł od nas
ś.p. {P:Stanisław Grabowski}
żył lat 79. Pogrzeb odbędzie się w sobotę o godz. 11 na {L:Cmentarzu Rakowickim}.
O czym zawiadamiają żona {P:Krystyna}, syn {P:Marcin} z rodziną oraz córka {P:Beata}.`,
  },
  {
    lang: 'pl',
    kind: 'police report',
    text: `PROTOKÓŁ PRZYJĘCIA ZAWIADOMIENIA
Zawiadamiający: {P:Rafał Olszewski}, zam. {A:ul. Mickiewicza 22/4, 60-833 Poznań}
Oświadczam, że w dniu wczorajszym mój sąsiad {P:Henryk Pawlak} zniszczył moje ogrodzenie. Świadkiem zdarzenia była {P:Danuta Wróbel}.
Przyjął: sierż. {P:Kamil Zając}`,
  },
  {
    lang: 'pl',
    kind: 'real estate listing',
    text: `Sprzedam mieszkanie 3-pokojowe – Gdynia Orłowo
{A:ul. Orłowska 47, 81-522 Gdynia}
Blisko {L:Klifu Orłowskiego} i molo. Balkon z widokiem na morze.
Kontakt: {P:Izabela Kwiatkowska}, biuro {L:Metrohouse} – lub pytaj o {P:Adama}.`,
  },
  {
    lang: 'pl',
    kind: 'invoice',
    text: `FAKTURA nr 22/03/2024
Sprzedawca: {L:Piekarnia Nowak} Sp. z o.o.
Nabywca: {P:Bożena Lis}
Adres: {A:ul. Grunwaldzka 7, 85-236 Bydgoszcz}
Wystawił: {P:Wojciech Nowak}
Z poważaniem,
{P:Wojciech Nowak}`,
  },
  {
    lang: 'pl',
    kind: 'wedding invitation',
    text: `{P:Natalia} i {P:Szymon}
mają zaszczyt zaprosić Sz.P. {P:Annę Wilk} z osobą towarzyszącą
na uroczystość zaślubin, która odbędzie się 5 lipca 2025 r. w kościele {L:Świętego Krzyża} w Zakopanem.
Przyjęcie w {L:Hotelu Belvedere}.`,
  },
  {
    lang: 'pl',
    kind: 'forum post',
    text: `Re: Dobry dentysta w Lublinie?
Autor: lubelska_mama

Polecam dr {P:Sikorę} z ul. Narutowicza. Moja koleżanka {P:Ola} chodzi do {L:Centrum Stomatologii Dentica}.
Dzięki {P:Tomek_L} za numer!
Pozdrawiam, {P:Gosia}`,
  },
  {
    lang: 'pl',
    kind: 'all-caps form',
    text: `WNIOSEK O WYDANIE DOWODU OSOBISTEGO
NAZWISKO: {P:BRZĘCZYSZCZYKIEWICZ}
IMIONA: {P:GRZEGORZ JAN}
NAZWISKO RODOWE: {P:BRZĘCZYSZCZYKIEWICZ}
IMIĘ OJCA: {P:ANDRZEJ}
ADRES: {A:UL. SŁONECZNA 3, 05-500 PIASECZNO}
PODPIS: {P:G. BRZĘCZYSZCZYKIEWICZ}`,
  },
  {
    lang: 'pl',
    kind: 'slack export',
    text: `#zespol-backend
{P:Piotr Jabłoński}  10:02
@{P:ania} czy deploy na produkcję poszedł?
{P:Anna Mroczek}  10:05
tak, ale {P:Kuba} musi jeszcze sprawdzić logi
{P:Jakub Lewicki}  10:09
sprawdzone, wszystko ok. dzięki {P:Ania}!`,
  },
];
