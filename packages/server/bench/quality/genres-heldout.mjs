// Texts of the genres people paste that the first corpora lack (support chats, CVs, obituaries,
// police and insurance reports, listings, invoices, delivery notes, invitations, chat exports,
// forum posts, forms in capitals, text read back by OCR), in eight languages. Kept apart: written
// before the name rules were tuned on genres-dev.mjs and never looked at while tuning; only its
// totals are printed. Markup as in texts.mjs, with these conventions: {P:...} holds the name's
// own words (a nickname in quotes inside it; no courtesy or job title, no greeting, no
// possessive); {A:...} holds an address from its street or box through its postal code and
// town, across lines where it is written on several; {L:...} a capitalised word or phrase that
// must stay (a company named after a person, a title, a storm, a ship, a venue, a job title, the
// word before a name that is not part of it).
export const GENRES_HELDOUT = [
  // ---------------------------------------------------------------- English
  {
    lang: 'en',
    kind: 'support chat',
    text: `Chat transcript #88213 — {L:Brightline} Broadband
[14:02] {P:Rosalind Achterberg}: hi, my router keeps dropping every evening
[14:02] {P:Kieran} (support): Hi {P:Rosalind}, sorry to hear that. Can you confirm the account holder's name?
[14:03] {P:Rosalind Achterberg}: it's in my husband's name, {P:Pieter Achterberg}
[14:04] {P:Kieran} (support): thanks. I can see an engineer visit booked by {P:dervla} last week
[14:05] {P:Rosalind Achterberg}: yes she came on {L:Thursday} but nothing changed
[14:06] {P:Kieran} (support): I'll escalate to my team lead {P:Oluwaseun Bakare}. You'll get an email from {L:Brightline} within 24h.`,
  },
  {
    lang: 'en',
    kind: 'cv',
    text: `{P:Tobiasz Wrzesniewski}
Senior Data Engineer · Leeds · tobiasz.w@example.com

EXPERIENCE
{L:Data Engineering Lead}, {L:Morrison Rail} Ltd (2019–present)
- Built the freight scheduling warehouse with {P:Hannah Okafor} and {P:Liam Grealish}
- Reported to the {L:Chief Technology Officer}, {P:Sunil Venkataraman}

{L:Analyst}, {L:Deloitte} (2015–2019)

REFERENCES
Dr {P:Imogen Fairweather}, {L:University of Sheffield}
{P:Marcus Ellery-Hughes}, {L:Head of Platform}, {L:Morrison Rail}`,
  },
  {
    lang: 'en',
    kind: 'obituary',
    text: `{P:O'SULLIVAN, Margaret "Peggy"} (née {P:Brennan})
Peacefully at {L:St Vincent's} Hospital, surrounded by her loving family. Beloved wife of the late {P:Desmond}, dearly loved mother of {P:Aoife}, {P:Cian} and {P:Niamh}, and adored grandmother of {P:Saoirse} and {P:Ruairí}. Predeceased by her brother Fr. {P:Tadhg Brennan}.
Reposing at {L:Fanagan's} Funeral Home, {A:54 Aungier Street, Dublin 2, D02 X285}, on Friday from 5pm. Funeral Mass at {L:Church of the Holy Spirit}, {L:Kimmage}. Family flowers only; donations to {L:Pieta House}.`,
  },
  {
    lang: 'en',
    kind: 'police report',
    text: `INCIDENT REPORT — Ref. WMP/23/118844
Reporting officer: PC {P:Gareth Pryce} (collar 4471)
On 12/03 at approx. 22:40 the complainant, Mrs {P:Yetunde Afolabi}, reported that a male had tried the door of her vehicle outside {A:17 Hollybush Lane, Wolverhampton WV6 8AB}. Her neighbour {P:Craig Dunleavy} saw the suspect run towards {L:Molineux Stadium}.
Suspect described as white male, 20s, grey {L:Nike} hoodie. {P:Dunleavy} states he has seen the same male near the {L:Tesco} Express twice.
Statement taken by DC {P:Anjali Mistry}. Passed to {L:CID}.`,
  },
  {
    lang: 'en',
    kind: 'slack export',
    text: `#ops-incidents
{P:Bartholomew "Bart" Quigley}  9:12 AM
@channel payments API is throwing 502s again, looks like the same thing as Tuesday
{P:Priya Chandrasekaran}  9:13 AM
on it. {P:wen} can you pull the {L:Grafana} dashboard?
{P:Wen Xiaoling}  9:15 AM
yep, latency spiked at 9:05, right after {P:Bart} merged the hotfix
{P:Bartholomew "Bart" Quigley}  9:16 AM
rolling back now. cc {P:Ifeoma} for the postmortem`,
  },
  {
    lang: 'en',
    kind: 'wedding invitation',
    text: `Together with their families
{P:Aoife Brennan} & {P:Cormac Delaney}
request the pleasure of your company at the celebration of their marriage
on Saturday the fourteenth of {L:September}
at {L:Ballynahinch Castle}, {L:Connemara}

Kindly reply to {P:Siobhán Brennan} by 1 {L:July}
{A:Rosemount, Oranmore, Co. Galway, H91 E2K7}`,
  },
  {
    lang: 'en',
    kind: 'all-caps form',
    text: `APPLICATION FOR RESIDENTS PARKING PERMIT
SURNAME, FORENAMES: {P:OYELARAN, FOLASADE ADUNNI}
ADDRESS: {A:FLAT 3, 28 QUEENSLAND ROAD, LONDON N7 7AH}
VEHICLE: {L:VAUXHALL} {L:CORSA} BLUE
SECOND KEEPER: {P:OYELARAN, TEMITOPE}
SIGNED: {P:F. OYELARAN}   DATE: 03/04/2024`,
  },
  {
    lang: 'en',
    kind: 'insurance report',
    text: `Claim no. HX-55302 — motor, third party
Policyholder: Mr {P:Desmond Achebe-Lowe}
Third party driver: Ms {P:Kaitlyn Brewer}
Loss adjuster: {P:Fergus MacAulay}, {L:Crawford} & Co
Summary: our insured was stationary at the lights on {L:Coldharbour Lane} when the third party's {L:Ford} {L:Transit} struck the rear. {P:Brewer} accepted liability at the scene. A witness, {P:Oyinkansola Fashola}, gave her details to the insured. Repairs booked with {L:Arnold Clark}. Storm damage from {L:Storm Ciarán} excluded.`,
  },
  {
    lang: 'en',
    kind: 'forum post',
    text: `Re: Landlord won't return deposit — advice?
Posted by throwaway_tenant_22

Update for anyone following: I spoke with {P:Gemma} at {L:Citizens Advice} and she said to write to the deposit scheme. My landlord ({P:Raymond Tolley}) still claims the carpet was new. Funny, because the previous tenant {P:Agnieszka} sent me photos showing the same stains.
Quote from {P:Mo_Hussain}: "Keep every email" — cheers {P:Mo}, that saved me.`,
  },
  // ---------------------------------------------------------------- Spanish
  {
    lang: 'es',
    kind: 'support chat',
    text: `Conversación con Atención al Cliente — {L:Movistar}
{P:Mireia} (soporte): Hola, ¿en qué te puedo ayudar?
Cliente: hola, me llamo {P:Uxue Garmendia} y no me llega la factura
{P:Mireia} (soporte): Gracias {P:Uxue}. ¿La línea está a tu nombre o a nombre de otra persona?
Cliente: está a nombre de mi pareja, {P:Iker Zubizarreta}
{P:Mireia} (soporte): De acuerdo. Como explicó mi compañera {P:Begoña} ayer, la factura se envía al correo del titular. Te paso con {P:Rodrigo} de facturación.`,
  },
  {
    lang: 'es',
    kind: 'cv',
    text: `Currículum Vitae - {P:Garazi Arrizabalaga Etxeberria}
Bilbao · 688 214 390

EXPERIENCIA
{L:Directora de Operaciones}, {L:Grupo Eroski} (2018 - actualidad)
Responsable de un equipo de 40 personas; reporto al {L:Director General}, {P:Jon Ander Urkiola}.
{L:Técnica de Logística}, {L:El Corte Inglés} (2012 - 2018)

REFERENCIAS
{P:Marisol Quintanilla Reyes} – antigua jefa de equipo
{P:Ignacio de la Fuente} – {L:Universidad de Deusto}`,
  },
  {
    lang: 'es',
    kind: 'obituary',
    text: `ESQUELA
Falleció en Valladolid el día 3 de marzo, a los 87 años,
DOÑA {P:ENCARNACIÓN MARTÍN DE LA CRUZ}
(Viuda de D. {P:Anselmo Pedrosa Gil})
Sus hijos, {P:Ana María}, {P:José Luis} y {P:Remedios}; hijos políticos, {P:Fernando} y {P:Consuelo}; nietos y demás familia ruegan una oración por su alma.
Capilla ardiente en el {L:Tanatorio El Salvador}, {A:Avenida de Santander, 2, 47011 Valladolid}. Funeral en la parroquia de {L:San Ildefonso}.`,
  },
  {
    lang: 'es',
    kind: 'police report',
    text: `ATESTADO N.º 2024/00871 — Policía Local
Agente instructor: {P:Sergio Manzanares} (TIP 10453)
Siendo las 23:15 horas, se persona en dependencias Doña {P:Rocío Valbuena Ortiz}, con DNI 53208814Q, quien manifiesta que su vehículo fue golpeado en la {A:calle Sierpes 14, 41004 Sevilla}.
Según declaró {P:Julián Carmona}, vecino del inmueble, el conductor huyó en un {L:Seat} {L:León} blanco. Se da traslado al {L:Juzgado de Instrucción} n.º 4.`,
  },
  {
    lang: 'es',
    kind: 'real estate listing',
    text: `Piso luminoso en venta – Chamberí
3 dormitorios, 2 baños, reformado. {A:Calle de Fuencarral 143, 3º B, 28010 Madrid}.
A cinco minutos del {L:Mercado de Chamberí} y del metro {L:Quevedo}.
Contacto: {P:Lorena Sagasti}, agente de {L:Engel & Völkers} – 615 88 42 10
Visitas con cita previa; pregunte por {P:Álvaro} los sábados.`,
  },
  {
    lang: 'es',
    kind: 'invoice',
    text: `FACTURA Nº F-2024-0392
Emisor: {L:Talleres Hermanos Iturbe} S.L. – CIF B48123457
Cliente: {P:Nekane Olabarria Ruiz}
Dirección: {A:Av. Lehendakari Aguirre 29, 4º izda., 48014 Bilbao}
Concepto: revisión y cambio de neumáticos – {L:Michelin} {L:Pilot} Sport
Atendido por: {P:Txema}`,
  },
  {
    lang: 'es',
    kind: 'wedding invitation',
    text: `{P:Carmen Ruiz Alarcón} y {P:Manuel Ortega Peña}
{P:Francisco Salas Romero} y {P:Pilar Benítez Luque}
tienen el placer de invitarle al enlace de sus hijos
{P:Lucía} y {P:Javier}
que se celebrará el 21 de junio en la {L:Iglesia de Santa Ana} de Triana
y posteriormente en la {L:Hacienda Los Olivos}.
Se ruega confirmación a {P:Lucía} antes del 1 de mayo.`,
  },
  {
    lang: 'es',
    kind: 'forum post',
    text: `Re: ¿Alguien ha tenido problemas con la garantía de {L:Cecotec}?
Publicado por pacoelcordobes

A mí me pasó lo mismo. Hablé con {P:Yolanda}, de su servicio técnico, y me dijo que sin ticket no hacen nada. Al final lo resolvió el gerente de la tienda, un tal {P:Eusebio Carrasco}, muy amable.
@{P:martagv} tienes razón, hay que reclamar por escrito.`,
  },
  {
    lang: 'es',
    kind: 'delivery note',
    text: `ALBARÁN DE ENTREGA 00417
Transportista: {L:Seur}
Entregar a: {P:Montserrat Vilaró i Pujol}
{A:Carrer de Provença 251, 2n 1a
08008 Barcelona}
Mercancía: 2 cajas – sillas {L:Ikea} modelo {L:Ingolf}
Recibido por: {P:Jaume Vilaró}   Firma: ________`,
  },
  // ---------------------------------------------------------------- French
  {
    lang: 'fr',
    kind: 'support chat',
    text: `Service client {L:Bouygues} Telecom — discussion
{P:Maëlys} (conseillère) : Bonjour, comment puis-je vous aider ?
Client : bonjour, je suis {P:Thibault Lemarchand}, ma box ne s'allume plus
{P:Maëlys} (conseillère) : Merci {P:Thibault}. J'ai vu que vous aviez déjà échangé avec {P:Kevin} mardi.
Client : oui et il m'avait dit de rappeler. Le contrat est au nom de ma compagne, {P:Awa Diop}.
{P:Maëlys} (conseillère) : Très bien, je vous mets en relation avec {P:Maëlys Kerbrat} du service technique.`,
  },
  {
    lang: 'fr',
    kind: 'cv',
    text: `{P:Anne-Sophie Le Guennec}
Cheffe de projet digital – Rennes

EXPÉRIENCES
{L:Responsable Marketing}, {L:Yves Rocher} (2017 – 2023)
Pilotage de la refonte du site avec {P:Grégoire Balland} et l'agence {L:Publicis}.
{L:Chargée de communication}, {L:Crédit Mutuel} de Bretagne (2013 – 2017)

RÉFÉRENCES
M. {P:Hervé Kerjean}, directeur, {L:Yves Rocher}
Mme {P:Fatoumata Sissoko}, {L:Université Rennes 2}`,
  },
  {
    lang: 'fr',
    kind: 'obituary',
    text: `AVIS DE DÉCÈS
Mme {P:Geneviève Marchetti}, née {P:Fournier},
nous a quittés le 8 février 2024 à l'âge de 91 ans.
De la part de ses enfants {P:Jean-Pierre} et {P:Martine}, de ses petits-enfants {P:Chloé}, {P:Hugo} et {P:Inès}, et de toute la famille.
La cérémonie religieuse sera célébrée le mardi 13 février à 14 h 30 en l'église {L:Saint-Martin} de {L:Brive}.
Ni fleurs ni couronnes. Condoléances : {A:12 avenue de Paris, 19100 Brive-la-Gaillarde}.`,
  },
  {
    lang: 'fr',
    kind: 'police report',
    text: `PROCÈS-VERBAL D'AUDITION
Nous, {P:Bastien Roussel}, brigadier de police, entendons Mme {P:Yasmina Benhaddou}, née le 04/07/1989 à Lyon, demeurant {A:23 rue Paul Bert, 69003 Lyon}.
Elle déclare : « J'étais avec {P:Clément}, mon voisin, quand l'homme a pris mon sac. » Le témoin {P:Clément Vasseur} confirme avoir vu l'individu partir vers la {L:Part-Dieu}.
Transmis au commissaire {P:Delphine Arnaud}.`,
  },
  {
    lang: 'fr',
    kind: 'insurance report',
    text: `Déclaration de sinistre n° 2024-88127 – {L:MAIF}
Assuré : {P:Jean-Baptiste N'Diaye}
Conducteur adverse : {P:Solène Marty}
Circonstances : le véhicule de l'assuré ({L:Peugeot} 308) était à l'arrêt quand le véhicule adverse a reculé. D'après Mme {P:Marty}, la visibilité était mauvaise à cause de la tempête {L:Ciarán}.
Expert mandaté : {P:Laurent Castagnet}, cabinet {L:BCA Expertise}.`,
  },
  {
    lang: 'fr',
    kind: 'invoice',
    text: `FACTURE N° 2024-117
{L:Boulangerie Paul} – SARL au capital de 10 000 €
Facturé à : {P:Héloïse Vandenberghe}
{A:8 allée des Tilleuls
59800 Lille}
Commande traitée par {P:Yannick}. Règlement à réception.
Merci de votre confiance !`,
  },
  {
    lang: 'fr',
    kind: 'wedding invitation',
    text: `Monsieur et Madame {P:Olivier Delacroix}
Monsieur et Madame {P:Karim Haddad}
ont la joie de vous faire part du mariage de leurs enfants
{P:Capucine} et {P:Nassim}
qui sera célébré le samedi 7 septembre à 15 heures
à la mairie de {L:Saint-Malo}, puis au {L:Château du Colombier}.
Réponse souhaitée avant le 15 juillet auprès de {P:Capucine} : 06 12 44 90 17`,
  },
  {
    lang: 'fr',
    kind: 'forum post',
    text: `Sujet : Problème avec mon syndic, besoin d'avis
Message de chouquette75

Bonjour à tous, je suis allée voir le président du conseil syndical, M. {P:Gautier}, qui m'a renvoyée vers la gestionnaire, {P:Sandrine Pelletier}. Elle ne répond jamais. Quelqu'un connaît {L:Foncia} Paris 15 ?
Edit : merci à {P:Bertrand} pour le modèle de lettre, et à {P:la_mouette} pour le lien.`,
  },
  {
    lang: 'fr',
    kind: 'ocr text',
    text: `REPUBL1QUE FRANCAISE – ATTESTAT1ON D'HEBERGEMENT
Je soussigné(e) {P:Mamadou Traoré}, né le 12/0 3/1975,
demeurant au {A:45 boulevard Vol-
taire, 75011 Paris}, atteste héber-
ger à mon domicile M. {P:Ibrahima Traoré}
depuis le 1er janvier 2024.
Fait à Paris, signature : M. {P:Traoré}`,
  },
  // ---------------------------------------------------------------- German
  {
    lang: 'de',
    kind: 'support chat',
    text: `Chatverlauf – {L:Telekom} Kundenservice
[10:31] {P:Jannik} (Telekom): Guten Tag, wie kann ich helfen?
[10:32] {P:Sabine Müller-Hoffmann}: Hallo, mein Anschluss ist seit gestern tot
[10:33] {P:Jannik} (Telekom): Das tut mir leid, Frau {P:Müller-Hoffmann}. Ist der Vertrag auf Ihren Namen?
[10:34] {P:Sabine Müller-Hoffmann}: nein, auf meinen Mann, {P:Detlef Hoffmann}
[10:35] {P:Jannik} (Telekom): Danke. Ein Techniker, Herr {P:Ömer Yıldırım}, kommt am Freitag.`,
  },
  {
    lang: 'de',
    kind: 'cv',
    text: `Lebenslauf
{P:Friederike von Stetten}
Geboren am 14.05.1990 in Kassel

Berufserfahrung
2019 – heute  {L:Teamleiterin Controlling}, {L:Siemens} AG, München
2014 – 2019  {L:Referentin}, {L:Robert Bosch} GmbH, Stuttgart

Referenzen
Dr. {P:Konstantin Weißenborn}, {L:Abteilungsleiter}, {L:Siemens} AG
Prof. Dr. {P:Ulrike Haberland}, {L:Universität Kassel}`,
  },
  {
    lang: 'de',
    kind: 'obituary',
    text: `Traueranzeige
In Liebe und Dankbarkeit nehmen wir Abschied von
{P:Hans-Joachim Kleinschmidt}
* 3. März 1938    † 19. Januar 2024
In stiller Trauer
{P:Ingrid Kleinschmidt} geb. {P:Wolters}
{P:Thomas} und {P:Petra} mit {P:Lena} und {P:Jonas}
Die Trauerfeier findet am Freitag in der {L:Friedhofskapelle Ohlsdorf} statt.`,
  },
  {
    lang: 'de',
    kind: 'police report',
    text: `Strafanzeige – Az. 2024/3318
Sachbearbeiter: POK {P:Markus Brenninger}
Der Geschädigte Herr {P:Dragan Petrović} gibt an, dass sein Fahrrad vor dem Haus {A:Schillerstraße 27, 80336 München} entwendet wurde.
Laut Zeugin {P:Elfriede Obermaier} trug der Täter eine rote Jacke. Sie habe ihn zuvor mit Herrn {P:Petrović} streiten sehen.
Weitere Ermittlungen durch die {L:Kriminalpolizei}.`,
  },
  {
    lang: 'de',
    kind: 'delivery note',
    text: `Lieferschein Nr. 4471-22
Absender: {L:Hornbach} Baumarkt AG
Empfänger: {P:Kai-Uwe Brandt}
{A:Am Lindenhof 9
34119 Kassel}
Notfallkontakt: {P:Birgit Brandt}, 0561 448812
Ware erhalten: {P:K. Brandt}`,
  },
  {
    lang: 'de',
    kind: 'invoice',
    text: `RECHNUNG 2024-0815
{L:Malerbetrieb Schulte} GmbH & Co. KG
Rechnung an:
Frau Dr. {P:Annegret Lindqvist}
{A:Hauptstraße 112
69117 Heidelberg}
Ihr Ansprechpartner: {P:Björn Schulte}
Kunde seit 2019 – Kundennummer 55102`,
  },
  {
    lang: 'de',
    kind: 'forum post',
    text: `Re: Erfahrungen mit Wärmepumpe im Altbau?
Beitrag von heizungsfreund

Wir haben 2022 umgerüstet. Unser Energieberater, Herr {P:Kowalczyk}, hat alles gut erklärt. Installiert hat die Firma {L:Viessmann}-Partner {L:Schröder Haustechnik}.
@{P:Jens_B}: frag mal {P:Uwe} aus dem Nachbarthread, der hat dasselbe Haus.
Grüße, {P:Dörte}`,
  },
  {
    lang: 'de',
    kind: 'all-caps form',
    text: `ANMELDUNG EINER WOHNUNG
FAMILIENNAME: {P:ÖZDEMIR}
VORNAMEN: {P:AYŞE NUR}
GEBURTSNAME: {P:KAPLAN}
NEUE WOHNUNG: {A:GOETHESTRASSE 14, 60313 FRANKFURT AM MAIN}
WOHNUNGSGEBER: {L:ABG FRANKFURT HOLDING}
UNTERSCHRIFT: {P:A. ÖZDEMIR}`,
  },
  {
    lang: 'de',
    kind: 'slack export',
    text: `#team-vertrieb
{P:Lukas Brandstätter}  08:47
Moin! Wer übernimmt heute den Call mit {L:Porsche}?
{P:Merve Aksoy}  08:49
ich, aber {P:tobi} müsste die Zahlen noch schicken
{P:Tobias Kern}  08:52
schon unterwegs, hab sie {P:Merve} gerade gemailt 👍`,
  },
  // ---------------------------------------------------------------- Italian
  {
    lang: 'it',
    kind: 'support chat',
    text: `Assistenza clienti {L:Fastweb} – chat
Operatore {P:Davide}: Buongiorno, sono {P:Davide}, come posso aiutarla?
Cliente: salve, sono {P:Nives Scarpellini}, la fibra non funziona da ieri
Operatore {P:Davide}: Mi dispiace signora {P:Scarpellini}. Il contratto è intestato a lei?
Cliente: no, a mio marito {P:Gianluca Ferri}
Operatore {P:Davide}: Perfetto. Ho parlato con {P:Nives Scarpellini} di {L:Generali}? No, scusi, ho sbagliato scheda. Le mando un tecnico giovedì.`,
  },
  {
    lang: 'it',
    kind: 'cv',
    text: `CURRICULUM VITAE
{P:Ludovica Castelnuovo Tedesco}
Nata a Torino il 02/11/1988

ESPERIENZE
{L:Responsabile Acquisti}, {L:Barilla} G. e R. Fratelli S.p.A. (2016 – oggi)
In staff al {L:Direttore Generale}, Dott. {P:Ottavio Manfredi}
{L:Buyer Junior}, {L:Ferrero} S.p.A. (2012 – 2016)

REFERENZE
Ing. {P:Simona Pagliarulo} – {L:Politecnico di Torino}`,
  },
  {
    lang: 'it',
    kind: 'obituary',
    text: `È mancata all'affetto dei suoi cari
{P:ROSARIA D'AMBROSIO}
ved. {P:ESPOSITO}
di anni 84
Ne danno il triste annuncio i figli {P:Ciro}, {P:Gennaro} e {P:Assunta}, le nuore, il genero {P:Pasquale} e gli adorati nipoti.
I funerali si terranno lunedì alle ore 10 nella chiesa di {L:San Gennaro} al Vomero.
Napoli, 5 marzo 2024 – Onoranze funebri {L:Bellomunno}`,
  },
  {
    lang: 'it',
    kind: 'police report',
    text: `VERBALE DI DENUNCIA
L'anno 2024 il giorno 9 del mese di aprile presso la Stazione Carabinieri di {L:Bologna} è presente il sig. {P:Edoardo Bellucci}, residente in {A:Via dell'Indipendenza 38, 40121 Bologna}, il quale dichiara: «Ho prestato il mio furgone al collega {P:Fabrizio Melis}, che non me lo ha restituito.»
Verbalizzante: App. {P:Antonella Zuddas}`,
  },
  {
    lang: 'it',
    kind: 'real estate listing',
    text: `Vendesi trilocale – Torino, Crocetta
{A:Corso Francia 212/B
10143 Torino}
Terzo piano con ascensore, due balconi, cantina. Vicino al {L:Parco Ruffini} e al {L:Politecnico}.
Per informazioni chiedi a {P:davide} o all'agente {P:Chiara Benedetti} ({L:Tecnocasa} Crocetta).`,
  },
  {
    lang: 'it',
    kind: 'invoice',
    text: `FATTURA N. 118/2024
Cedente: {L:Barilla Logistica} S.p.A.
Cessionario: {P:Martina Rizzo}
Indirizzo: {A:Via Roma 12, 70121 Bari}
Consegna effettuata da {L:Bartolini}; referente interno {P:Gaetano}
Pagamento: bonifico a 30 gg`,
  },
  {
    lang: 'it',
    kind: 'wedding invitation',
    text: `{P:Giorgio Lombardi} e {P:Paola Conti}
{P:Renato Sartori} e {P:Elena Guidi}
annunciano il matrimonio dei loro figli
{P:Francesca} e {P:Matteo}
Sabato 14 settembre 2024, ore 11
Basilica di {L:San Miniato al Monte}, Firenze
Seguirà ricevimento presso {L:Villa Medicea} di {L:Artimino}`,
  },
  {
    lang: 'it',
    kind: 'forum post',
    text: `Re: Consigli su avvocato per eredità
Scritto da: gattonero72

Io mi sono trovato bene con l'avv. {P:Morandi} di Verona. Mia cugina {P:Rebecca} invece è andata da {P:Stefania Oliviero}, che le ha fatto risparmiare parecchio.
Comunque parla con {P:Enzo} del comune, sa tutto sulle successioni.`,
  },
  {
    lang: 'it',
    kind: 'insurance report',
    text: `Denuncia di sinistro – {L:UnipolSai}
Contraente: {P:Alessio Gravina}
Controparte: {P:Valentina De Santis}
Dinamica: secondo il contraente, la {L:Fiat} {L:Panda} della sig.ra {P:De Santis} non ha rispettato lo stop.
Testimone: {P:Salvatore Amato}, residente a Catania
Perito incaricato: geom. {P:Rocco Lanza}`,
  },
  // ---------------------------------------------------------------- Portuguese
  {
    lang: 'pt',
    kind: 'support chat',
    text: `Atendimento {L:Vodafone} – conversa
Assistente {P:Inês}: Olá! Em que posso ajudar?
Cliente: boa tarde, chamo-me {P:Rui Lopes} e a minha fatura veio em dobro
Assistente {P:Inês}: Lamento, Sr. {P:Lopes}. A conta está em nome de quem?
Cliente: da minha mulher, {P:Margarida Lopes Cardoso}
Assistente {P:Inês}: Obrigada. Pergunta à {P:inês} da loja, ela resolve. Ou fale com o {P:Gonçalo Bettencourt} da faturação.`,
  },
  {
    lang: 'pt',
    kind: 'cv',
    text: `{P:Thiago Nascimento Albuquerque}
Engenheiro de Software – São Paulo

EXPERIÊNCIA
{L:Tech Lead}, {L:Nubank} (2020 – atual)
Liderou a migração de pagamentos com {P:Fernanda Kato} e {P:Rafael Mendonça}.
{L:Desenvolvedor Pleno}, {L:Itaú Unibanco} (2016 – 2020)

REFERÊNCIAS
Dra. {P:Luciana Farias}, {L:Universidade de São Paulo}`,
  },
  {
    lang: 'pt',
    kind: 'obituary',
    text: `NECROLOGIA
Faleceu no dia 2 de fevereiro, aos 79 anos,
{P:Maria da Conceição Ferreira Pinto}
Sua família – marido {P:Joaquim Pinto}, filhos {P:Paulo} e {P:Teresa}, netos {P:Beatriz} e {P:Duarte} – agradece a todos que acompanharam a sua querida.
O funeral realiza-se amanhã, às 15h, na Igreja de {L:Cedofeita}, no Porto.
Agência Funerária {L:Lusitana}, {A:Rua de Cedofeita 401, 4050-180 Porto}`,
  },
  {
    lang: 'pt',
    kind: 'police report',
    text: `AUTO DE NOTÍCIA – PSP Lisboa
Participante: {P:Adriano Queirós}, agente principal
Pelas 21h30, o ofendido {P:Carlos Manuel Tavares}, residente na {A:Rua Morais Soares 112, 1900-346 Lisboa}, comunicou o furto da sua viatura.
Segundo a testemunha {P:Sónia Rebelo}, o suspeito fugiu em direção à {L:Praça do Chile}. Conversou com o {P:Gonçalo} do café ao lado, que confirmou a hora.`,
  },
  {
    lang: 'pt',
    kind: 'real estate listing',
    text: `Apartamento T3 à venda – Bela Vista, São Paulo
{A:Av. Paulista, 2202, cj. 51, Bela Vista, São Paulo - SP, 01310-300}
Próximo ao {L:MASP} e à estação {L:Consolação} do metrô.
Corretora responsável: {P:Patrícia Hanashiro} – {L:Lopes} Imóveis (CRECI 18822)
Agende sua visita com {P:Wellington}.`,
  },
  {
    lang: 'pt',
    kind: 'delivery note',
    text: `GUIA DE REMESSA N.º 2024/551
Expedidor: {L:Sonae Sierra}
Destinatário: {P:Filipa Magalhães Rocha}
Morada: {A:Rua de Santa Catarina 88, 2.º Esq.
4000-447 Porto}
Recebido por: {P:Luís Rocha}
Observações: contactar Dona {P:Amélia} na portaria`,
  },
  {
    lang: 'pt',
    kind: 'wedding invitation',
    text: `{P:António Vasconcelos} e {P:Isabel Vasconcelos}
{P:Henrique Sampaio} e {P:Graça Sampaio}
convidam para o casamento dos seus filhos
{P:Mariana} e {P:Tomás}
a realizar no dia 28 de junho, às 16h, na {L:Capela de São Frutuoso}, Braga,
seguido de jantar na {L:Quinta da Malafaia}.
Confirmação até 30 de maio para a {P:Mariana}: 912 334 551`,
  },
  {
    lang: 'pt',
    kind: 'insurance report',
    text: `Participação de sinistro – {L:Fidelidade}
Tomador do seguro: {P:Nuno Carvalhal}
Terceiro interveniente: {P:Ana Beatriz Quintela}
Descrição: o veículo seguro ({L:Renault} {L:Clio}) foi embatido na traseira junto à rotunda do {L:Marquês}. Segundo a {P:Ana Beatriz}, o sol impedia a visibilidade.
Perito: {P:Vítor Hugo Sequeira}`,
  },
  {
    lang: 'pt',
    kind: 'forum post',
    text: `Re: Alguém já comprou carro na {L:Stand Auto Algarve}?
Publicado por: fã_do_algarve

Comprei lá um {L:Toyota} em 2022. Fui atendido pelo Sr. {P:Armando}, simpático mas lento. Depois o gerente, {P:Hélder Guerreiro}, resolveu tudo.
@{P:paula_m} obrigado pela dica!`,
  },
  // ---------------------------------------------------------------- Dutch
  {
    lang: 'nl',
    kind: 'support chat',
    text: `Chat met klantenservice – {L:Ziggo}
[11:02] {P:Sanne} (Ziggo): Goedemiddag, waarmee kan ik u helpen?
[11:03] {P:Willemijn van der Heijden}: hoi, mijn internet valt steeds weg
[11:04] {P:Sanne} (Ziggo): Vervelend! Staat het abonnement op uw naam?
[11:05] {P:Willemijn van der Heijden}: nee, op naam van mijn vriend {P:Joris de Boer}
[11:06] {P:Sanne} (Ziggo): Dank u. Ik zie dat collega {P:Mehmet} vorige week al een monteur heeft ingepland.`,
  },
  {
    lang: 'nl',
    kind: 'cv',
    text: `Curriculum vitae – {P:Floris van 't Hooft}
Utrecht · floris.vanthooft@example.nl

WERKERVARING
{L:Projectleider}, {L:Heijmans} N.V. (2018 – heden)
Samen met {P:Lotte Smeets} verantwoordelijk voor de renovatie van {L:Hoog Catharijne}.
{L:Adviseur}, {L:Arcadis} (2013 – 2018)

REFERENTIES
Ir. {P:Pieter-Jan Vermeulen}, {L:Heijmans}`,
  },
  {
    lang: 'nl',
    kind: 'obituary',
    text: `Intens verdrietig maar dankbaar voor alles wat hij voor ons betekende, geven wij kennis van het overlijden van
{P:Gerrit Jan Hoekstra}
echtgenoot van {P:Tjitske Hoekstra-Bakker}
Leeuwarden, 22 januari 2024
{P:Anne} en {P:Sjoerd}
{P:Marieke} en {P:Wouter}, {P:Femke}
Correspondentieadres: {A:Willemskade 14, 8911 AX Leeuwarden}`,
  },
  {
    lang: 'nl',
    kind: 'police report',
    text: `Proces-verbaal van aangifte
Verbalisant: {P:Hüseyin Kaya}, hoofdagent
Aangever {P:Dirk-Jan Mulder} verklaarde dat zijn fiets werd gestolen bij het station. Volgens getuige {P:Esra Bulut} reed de dader richting de {L:Erasmusbrug}.
Woonadres aangever: {A:Schiedamseweg 88B, 3025 AG Rotterdam}`,
  },
  {
    lang: 'nl',
    kind: 'real estate listing',
    text: `Te koop: ruime benedenwoning in Amsterdam-Zuid
{A:Van Baerlestraat 41-hs, 1071 AR Amsterdam}
Op loopafstand van het {L:Vondelpark} en het {L:Concertgebouw}.
Makelaar: {P:Annemarie Kuipers} ({L:Van Gelder} Makelaars)
Bezichtigen? Bel {P:Ruben} op 020 675 1122.`,
  },
  {
    lang: 'nl',
    kind: 'invoice',
    text: `FACTUUR 2024-041
{L:Bakkerij De Vries} B.V.
Factuur aan: {P:Ingrid Schouten}
{A:Oranjelaan 7
2281 ED Rijswijk}
Uw contactpersoon: {P:Kees de Vries}
Met vriendelijke groet,
{P:Kees}`,
  },
  {
    lang: 'nl',
    kind: 'forum post',
    text: `Re: Ervaringen met {L:Coolblue} bezorging?
Geplaatst door fietsfanaat

Bij mij kwam de bezorger pas om 23:00. Ik heb gemaild met {P:Noor} van de klantenservice en die was heel behulpzaam. Mijn buurman {P:Henk} had hetzelfde.
@{P:Bas_H} bedankt voor de tip!`,
  },
  {
    lang: 'nl',
    kind: 'wedding invitation',
    text: `Wij gaan trouwen!
{P:Eline Verhoeven} & {P:Thijs Bosman}
op vrijdag 6 september in {L:Kasteel De Haar}, Haarzuilens
Wil je erbij zijn? Laat het {P:Eline} weten vóór 1 juli.`,
  },
  {
    lang: 'nl',
    kind: 'all-caps form',
    text: `AANVRAAG PARKEERVERGUNNING
ACHTERNAAM: {P:VAN DEN BERG}
VOORNAMEN: {P:JOHANNA MARIA}
ADRES: {A:KERKSTRAAT 21, 5611 GH EINDHOVEN}
KENTEKEN: 12-ABC-3 ({L:VOLKSWAGEN} {L:POLO})
HANDTEKENING: {P:J.M. VAN DEN BERG}`,
  },
  // ---------------------------------------------------------------- Polish
  {
    lang: 'pl',
    kind: 'support chat',
    text: `Czat z obsługą klienta – {L:Orange} Polska
[09:15] {P:Karolina} (konsultant): Dzień dobry, w czym mogę pomóc?
[09:16] {P:Grzegorz Wiśniewski}: dzień dobry, nie działa mi internet od wczoraj
[09:17] {P:Karolina} (konsultant): Przykro mi. Czy umowa jest na Pana nazwisko?
[09:17] {P:Grzegorz Wiśniewski}: nie, na żonę, {P:Małgorzata Wiśniewska}
[09:18] {P:Karolina} (konsultant): Dziękuję. Technik, pan {P:Zbigniew Kowalczyk}, przyjedzie w czwartek.`,
  },
  {
    lang: 'pl',
    kind: 'cv',
    text: `Curriculum - {P:Tobiasz Wrzesniewski}
Kraków, tel. 601 223 448

DOŚWIADCZENIE
{L:Kierownik Projektu}, {L:Comarch} S.A. (2017 – obecnie)
Współpraca z {P:Agnieszką Lewandowską} przy wdrożeniu systemu ERP.
{L:Analityk}, {L:PKO Bank Polski} (2013 – 2017)

REFERENCJE
dr {P:Łukasz Zieliński}, {L:Akademia Górniczo-Hutnicza}`,
  },
  {
    lang: 'pl',
    kind: 'obituary',
    text: `Z głębokim żalem zawiadamiamy, że dnia 4 marca 2024 r. zmarła
ś.p. {P:Halina Nowakowska}
z domu {P:Majewska}
przeżywszy 88 lat. Msza żałobna odbędzie się w kościele {L:św. Anny} w Warszawie.
Pogrążeni w smutku: córka {P:Ewa} z mężem {P:Piotrem}, wnuki {P:Kacper} i {P:Zuzanna}.`,
  },
  {
    lang: 'pl',
    kind: 'police report',
    text: `NOTATKA URZĘDOWA
Sporządził: st. sierż. {P:Paweł Dąbrowski}
Zgłaszający {P:Marek Szymański}, zam. {A:ul. Piotrkowska 120 m. 5, 90-006 Łódź}, oświadczył, że z jego samochodu skradziono radio. Według sąsiadki, {P:Barbary Jankowskiej}, sprawca uciekł w stronę {L:Manufaktury}.`,
  },
  {
    lang: 'pl',
    kind: 'invoice',
    text: `FAKTURA VAT nr FV/2024/03/118
Sprzedawca: {L:Hurtownia Kowalski} Sp. z o.o.
Nabywca: {P:Katarzyna Wójcik}
Adres: {A:ul. Długa 15/3, 80-827 Gdańsk}
Wystawił: {P:Tomasz Kowalski}
Odebrał: {P:K. Wójcik}`,
  },
  {
    lang: 'pl',
    kind: 'delivery note',
    text: `WZ – wydanie zewnętrzne nr 551/2024
Odbiorca: {P:Jacek Mazur}
Adres dostawy: {A:ul. Kwiatowa 8, 62-080 Tarnowo Podgórne}
Kierowca: {P:Artur Kaczmarek}
Towar przyjął: {P:J. Mazur}`,
  },
  {
    lang: 'pl',
    kind: 'forum post',
    text: `Re: Polecacie jakiegoś elektryka w Poznaniu?
Autor: domowy_majsterkowicz

Polecam pana {P:Ryszarda} – robił u mnie całą instalację. Numer dostałem od {P:Moniki} z sąsiedniej klatki. Firma {L:Elektro-Mont} też jest OK.
@{P:kasia_p} dzięki za link!`,
  },
  {
    lang: 'pl',
    kind: 'wedding invitation',
    text: `{P:Joanna Krawczyk} i {P:Michał Pietrzak}
wraz z Rodzicami
mają zaszczyt zaprosić na uroczystość zaślubin,
która odbędzie się 17 sierpnia 2024 r. o godz. 15:00
w kościele {L:Mariackim} w Krakowie.
Przyjęcie weselne w {L:Dworze Sieraków}.`,
  },
  {
    lang: 'pl',
    kind: 'ocr text',
    text: `UMOWA NAJMU LOKALU
zawarta w dniu 01.02.2024 pomiędzy:
{P:Andrzejem Kubiakiem}, zam. {A:ul. Lipowa 3, 15-424 Białystok},
zwanym dalej Wynaj- mującym, a
{P:Natalią Sobczak}, zwaną dalej Najemcą.
Podpisy: {P:A. Kubiak}   {P:N. Sobczak}`,
  },
];
