// Address-rich texts of the genres people paste (chats, CVs, notices, reports, listings,
// invoices, delivery notes, invitations, chat exports, forum posts, forms in capitals, text read
// back by OCR), in eight languages, to tune the address rules on: `node addresses.mjs --show`
// lists their misses and false findings. Markup as in genres-heldout.mjs: {A:...} holds an
// address from its house name, street or box through its postal code and town (and the region
// written with them), across lines where it is written on several, never the country or a
// label; {P:...} a person's own words; {L:...} a capitalised word or phrase that must stay (a
// street or a venue named without a number, a company, a word before a value that is not part
// of it).
export const ADDRESSES_DEV = [
  // ---------------------------------------------------------------- English
  {
    lang: 'en',
    kind: 'support chat',
    text: `[10:02] {P:Megan Holloway}: hi, my parcel says delivered but it isn't here
[10:03] Agent {P:Ruth} (Parcelwise): Sorry about that {P:Megan}! Can you confirm the delivery address?
[10:04] {P:Megan Holloway}: {A:Flat 3, 27 Ashgrove Road, Bristol BS7 9LL}
[10:04] {P:Megan Holloway}: the driver may have left it at no. 29 by mistake
[10:06] Agent {P:Ruth} (Parcelwise): Thanks. I'll also update your billing address to {A:14 Cotham Hill, Bristol BS6 6LA} as you asked. Phone on file: 07700 900456`,
  },
  {
    lang: 'en',
    kind: 'cv',
    text: `{P:Declan Fitzgerald}
{A:22 Rathgar Avenue, Dublin 6, D06 K7P2}
Mobile: +353 87 123 4567 · declan.fitz@example.ie

EXPERIENCE
Site Engineer, {L:Sisk Group} — {A:Sisk House, Naas Road, Dublin 12, D12 F6Y4} (2018–present)
Graduate Engineer, {L:Arup} (2015–2018)

EDUCATION
BE Civil Engineering, {L:University College Dublin}`,
  },
  {
    lang: 'en',
    kind: 'obituary',
    text: `{P:HARGREAVES, Dorothy Mary} (née {P:Kettlewell})
Passed away peacefully at {L:Airedale} Hospital on 3rd March, aged 88. Dorothy lived for many years at
{A:The Old Rectory
Church Lane
Little Haddon
Skipton
BD23 6QP}
Funeral service at {L:St Andrew's Church}, Kildwick. Donations to {L:Manorlands Hospice}, {A:Hebden Road, Oxenhope, Keighley BD22 9HJ}.`,
  },
  {
    lang: 'en',
    kind: 'police report',
    text: `CRIME REPORT CR/24/55192
Victim: Mr {P:Anil Chaudhry}, of {A:9 Weston Park Avenue, Sheffield S10 2TN}.
At approx. 01:30 the victim's car was broken into while parked on {L:Clarkehouse Road}. A witness, Ms {P:Leanne Grady} of {A:16a Newbould Lane, Sheffield S10 2PL}, heard glass breaking and called 999.
Scene examined by PC {P:Owen Tattersall}. Enquiries continuing at the {L:Botanical Gardens}.`,
  },
  {
    lang: 'en',
    kind: 'insurance report',
    text: `MOTOR CLAIM — FIRST NOTIFICATION
Policyholder: {P:Grace Mbeki-Walsh}
Address: {A:Apartment 12B, 450 West 57th Street, New York, NY 10019}
Third party: {P:Lucas Ferreira}, {A:1458 Maple Ave, Apt 3, Evanston, IL 60201}
Location of incident: junction of {L:Broadway} and {L:W 60th St}
Repairer: {L:Manhattan Collision}, {A:611 W 47th St, New York, NY 10036}`,
  },
  {
    lang: 'en',
    kind: 'real estate listing',
    text: `GUIDE PRICE £625,000
{A:Rose Cottage, Mill Lane, Great Bardfield, Braintree, Essex CM7 4SL}
A charming Grade II listed cottage close to {L:Great Bardfield Windmill}. Viewing strictly by appointment with {L:Savills} Chelmsford, {A:Wykeham House, Chelmsford CM2 9FB}.
Council tax band F.`,
  },
  {
    lang: 'en',
    kind: 'invoice',
    text: `INVOICE 2024-0173
From: {L:Greenleaf Gardening} Ltd
{A:Unit 4, Hillside Industrial Estate
Station Road
Amersham
HP6 5AF}

Bill to:
Mrs {P:Patricia Osei}
{A:8 The Chase
Chalfont St Giles
Buckinghamshire
HP8 4QE}
Payment within 30 days. VAT no. GB 123 4567 89`,
  },
  {
    lang: 'en',
    kind: 'delivery note',
    text: `DELIVERY NOTE DN-88412
Ship to: {A:PO Box 214, Kendal LA9 4AT}
Contact: {P:Graham Pettit} 01539 720 114
Carrier: {L:DPD} — signed for by {P:G. Pettit}
Return address: {A:Block C, Oakwood Business Park, Leicester LE4 9HA}`,
  },
  {
    lang: 'en',
    kind: 'wedding invitation',
    text: `{P:Siobhán} & {P:Padraig}
invite you to celebrate their wedding
on Friday 20th September at 1pm
{A:Ballymaloe House, Shanagarry, Co. Cork, P25 Y070}
Reception to follow at {L:The Grainstore}.
RSVP to {P:Siobhán Kearney}, {A:3 Sunday's Well Road, Cork T23 X2C9}`,
  },
  {
    lang: 'en',
    kind: 'forum post',
    text: `Re: Anyone know a good mechanic in Leeds?
Posted by tykebloke

{L:Kirkstall Motors} are decent, they're at {A:217 Kirkstall Road, Leeds LS4 2AS}. Ask for {P:Gaz}. Avoid the place on {L:Kirkstall Road} near the {L:Cardigan Arms}, they ripped me off.
Cheers {P:Neil}`,
  },
  {
    lang: 'en',
    kind: 'all-caps form',
    text: `CHANGE OF ADDRESS
FULL NAME: {P:OKONKWO, CHIDIMMA}
PREVIOUS ADDRESS: {A:45 GROSVENOR PLACE, BATH BA1 6AX}
NEW ADDRESS: {A:FLAT 7, 2 HIGH STREET, FROME BA11 1BB}
DATE OF MOVE: 01/04/2024
SIGNED: {P:C. OKONKWO}`,
  },
  {
    lang: 'en',
    kind: 'ocr text',
    text: `WARRANTY REG1STRATION
Name: {P:Br1an Whelan}
Address: {A:Kilcolgan Road, Clarinbridge,
Co. Galway H91 K2X8}
Dealer: {L:Tuam Appliance Centre}, {A:Unit 2 Dublin Rd, Tuam, Co. Galway}
Serial no: 55-2001-88A`,
  },
  // ---------------------------------------------------------------- Spanish
  {
    lang: 'es',
    kind: 'support chat',
    text: `[12:10] {P:Iratxe} (Correos): Hola, ¿en qué puedo ayudarte?
[12:11] {P:Unai Etxeberria}: hola, el paquete no ha llegado. La dirección es {A:C/ Portal de Castilla 14, 3º izq, 01007 Vitoria-Gasteiz}
[12:12] {P:Iratxe} (Correos): Gracias {P:Unai}. Lo tenemos en la oficina de {A:Calle Postas 9, 01001 Vitoria-Gasteiz}, puedes recogerlo allí.
[12:13] {P:Unai Etxeberria}: vale, gracias. Mi teléfono es 645 22 31 09`,
  },
  {
    lang: 'es',
    kind: 'cv',
    text: `{P:Lucía Ortega Benavides}
{A:Avda. de la Constitución 12, 3º izda., 41001 Sevilla}
Tel. 622 145 889 – lucia.ortega@example.es

EXPERIENCIA
Técnica de laboratorio, {L:Laboratorios Rovi}, {A:Calle Julián Camarillo 35, 28037 Madrid} (2019 – actualidad)
Becaria, {L:Universidad de Sevilla} (2017 – 2019)`,
  },
  {
    lang: 'es',
    kind: 'obituary',
    text: `DOÑA {P:ROSARIO MENÉNDEZ ÁLVAREZ}
Viuda de {P:Manuel Fernández}
Falleció en Avilés el día 4 de febrero.
Sus hijos, {P:Aurora} y {P:Celestino}; nietos y demás familia.
La capilla ardiente está instalada en el Tanatorio {L:Las Arenas}, {A:Avenida de Cervantes 21, 33402 Avilés}.
Domicilio familiar: {A:Calle La Cámara 33, 5º B, 33401 Avilés}`,
  },
  {
    lang: 'es',
    kind: 'police report',
    text: `ATESTADO 1187/2024
Comparece {P:Jorge Villanueva Ramos}, con DNI 12345678Z y domicilio en {A:Camino de la Fuente s/n, 44412 Mora de Rubielos (Teruel)}, quien manifiesta que el día 3 le sustrajeron herramientas de la nave sita en {A:Polígono Industrial La Paz, parcela 27, 44195 Teruel}.
El denunciante señala como sospechoso a un vecino de la {L:Calle Mayor} sin número conocido.
Instructor: Sgto. {P:Pilar Gracia}`,
  },
  {
    lang: 'es',
    kind: 'real estate listing',
    text: `VENTA – Piso reformado en Chamberí
{A:Calle de Fuencarral 118, 4º A, 28010 Madrid}
A dos minutos del metro {L:Quevedo} y del {L:Mercado de Vallehermoso}. 3 dormitorios, ascensor.
Oficina: {L:Engel & Völkers}, {A:Paseo de la Castellana 95, planta 15, 28046 Madrid}. Pregunta por {P:Beatriz}.`,
  },
  {
    lang: 'es',
    kind: 'invoice',
    text: `FACTURA N.º A-2024-331
Emisor: {L:Talleres Ibarra} S.L. – CIF B95123456
{A:Barrio Urgull 3, 20003 Donostia}
Cliente: {P:Koldo Arrieta}
{A:Apartado de Correos 118, 20080 Donostia-San Sebastián}
Forma de pago: transferencia`,
  },
  {
    lang: 'es',
    kind: 'delivery note',
    text: `ALBARÁN DE ENTREGA N.º 4471
Destinatario: {L:Distribuciones Alhambra}
Dirección de entrega: {A:Ctra. de Jaén, km 8, 18210 Peligros (Granada)}
Recibido por: {P:Antonio Molina}
Observaciones: llamar antes al 958 40 11 20`,
  },
  {
    lang: 'es',
    kind: 'wedding invitation',
    text: `{P:Paula} y {P:Sergio}
tienen el placer de invitaros a su boda
el sábado 7 de septiembre a las 18:00 h en
{A:Finca El Olivar, Camino de los Molinos s/n, 29100 Coín, Málaga}
Confirmad antes del 1 de agosto a {P:Paula Rivas}, {A:C/ Larios 4, 2º, 29005 Málaga}`,
  },
  {
    lang: 'es',
    kind: 'forum post',
    text: `Re: ¿Dónde arreglan móviles en Ciudad de México?
Publicado por chilango_87

Yo fui a un local en {A:Av. Insurgentes Sur 1602, Col. Crédito Constructor, 03940 Ciudad de México, CDMX} y quedaron bien. Otro en la {L:Avenida Reforma} no me convenció.
Saludos, {P:Memo}`,
  },
  {
    lang: 'es',
    kind: 'all-caps form',
    text: `SOLICITUD DE TARJETA DE ESTACIONAMIENTO
APELLIDOS Y NOMBRE: {P:SALGADO PEÑA, TERESA}
DOMICILIO: {A:AVDA. DE MADRID 45, 4º C, 23003 JAÉN}
DOMICILIO A EFECTOS DE NOTIFICACIÓN: {A:APARTADO 212, 23080 JAÉN}
FIRMA: {P:T. SALGADO}`,
  },
  // ---------------------------------------------------------------- French
  {
    lang: 'fr',
    kind: 'support chat',
    text: `[09:14] {P:Manon} (Free) : Bonjour, que puis-je faire pour vous ?
[09:15] {P:Thierry Lamarque} : bonjour, je déménage et je veux transférer ma box
[09:15] {P:Manon} (Free) : Très bien. Quelle est la nouvelle adresse ?
[09:16] {P:Thierry Lamarque} : {A:Résidence Les Tilleuls, Bât. B, 3 allée des Lilas, 31400 Toulouse}
[09:17] {P:Manon} (Free) : Merci. L'ancienne était bien {A:27 bd de Strasbourg, 31000 Toulouse} ?`,
  },
  {
    lang: 'fr',
    kind: 'cv',
    text: `{P:Camille Nguyen}
{A:12 rue de la République
69002 Lyon}
06 48 22 17 90 – camille.nguyen@example.fr

EXPÉRIENCE
Chargée de communication, {L:Groupe SEB}, {A:112 chemin du Moulin Carron, 69130 Écully} (2020 – aujourd'hui)
Assistante, {L:Mairie de Villeurbanne} (2017 – 2020)`,
  },
  {
    lang: 'fr',
    kind: 'obituary',
    text: `AVIS DE DÉCÈS
Mme {P:Odette Marchand}, née {P:Perrin}
nous a quittés le 12 janvier dans sa 91e année.
Les obsèques seront célébrées en l'église {L:Saint-Martin} de Brive.
Condoléances : famille {P:Marchand}, {A:Lieu-dit La Borde, 19100 Brive-la-Gaillarde}`,
  },
  {
    lang: 'fr',
    kind: 'police report',
    text: `PROCÈS-VERBAL D'AUDITION
Nous entendons M. {P:Karim Haddad}, demeurant {A:45 avenue Jean Médecin, 06000 Nice}.
Il déclare avoir été bousculé devant la {L:Place Masséna} par un individu qui lui a pris son téléphone. Son amie, Mlle {P:Inès Carvalho}, domiciliée {A:3 rue Pastorelli, 06000 Nice}, confirme les faits.
Agent verbalisateur : Brigadier {P:Laurent Pons}`,
  },
  {
    lang: 'fr',
    kind: 'invoice',
    text: `FACTURE 2024-0912
{L:Imprimerie Rhodanienne}
{A:BP 17, 69401 Lyon Cedex 06}
Client : {L:Librairie du Parc}
{A:4, place Bellecour
69002 LYON}
TVA intracommunautaire : FR 40 123456824`,
  },
  {
    lang: 'fr',
    kind: 'real estate listing',
    text: `À LOUER – Appartement T3 lumineux, Bruxelles Ixelles
{A:Rue du Bailli 52, boîte 4, 1050 Ixelles}
Proche de la {L:Place Flagey} et de l'{L:Avenue Louise}. Libre au 1er septembre.
Agence {L:Immo Lambermont}, {A:Chaussée de Waterloo 1120, 1180 Uccle}. Contact : {P:Sophie Dewael}`,
  },
  {
    lang: 'fr',
    kind: 'delivery note',
    text: `BON DE LIVRAISON 77123
Expéditeur : {L:Lactalis} Logistique, {A:CS 30012, 53089 Laval Cedex 9}
Livrer à : {L:Fromagerie Joly}
{A:ZA du Bois Joli, 8 rue des Artisans, 74300 Cluses}
Reçu par : M. {P:Joly}`,
  },
  {
    lang: 'fr',
    kind: 'wedding invitation',
    text: `{P:Clémence} et {P:Hugo}
ont la joie de vous convier à leur mariage
le samedi 14 septembre à 15 heures
à la mairie de Saint-Émilion, puis au
{A:Château La Gaffelière, 33330 Saint-Émilion}
Réponse souhaitée chez Mme {P:Anne Lacroix}, {A:18, avenue Foch, 33000 Bordeaux}`,
  },
  {
    lang: 'fr',
    kind: 'all-caps form',
    text: `DEMANDE DE CARTE GRISE
NOM : {P:ROUSSEL}
PRÉNOM : {P:NATHALIE}
ADRESSE : {A:APPT 12, 25 BD HAUSSMANN, 75009 PARIS}
ADRESSE PRÉCÉDENTE : {A:7 CHEMIN DES VIGNES, 84000 AVIGNON}
SIGNATURE : {P:N. ROUSSEL}`,
  },
  // ---------------------------------------------------------------- German
  {
    lang: 'de',
    kind: 'support chat',
    text: `[14:20] {P:Johanna} (Telekom): Hallo, wie kann ich helfen?
[14:21] {P:Markus Hoffmann}: Hallo, ich ziehe um. Neue Anschrift: {A:Lindenstraße 42a, 10969 Berlin} Telefon 0176 23948571
[14:22] {P:Johanna} (Telekom): Danke, Herr {P:Hoffmann}. Die alte Adresse war {A:Kastanienallee 8, 10435 Berlin}?
[14:22] {P:Markus Hoffmann}: genau`,
  },
  {
    lang: 'de',
    kind: 'cv',
    text: `Lebenslauf
{P:Friederike Baumgartner}
{A:Mariahilfer Straße 88/2/14, 1070 Wien}
+43 660 1234567

Berufserfahrung
Projektleiterin, {L:Porr AG}, {A:Absberggasse 47, 1100 Wien} (seit 2019)
Bauleiterin, {L:Strabag} (2014 – 2019)`,
  },
  {
    lang: 'de',
    kind: 'obituary',
    text: `In Liebe und Dankbarkeit nehmen wir Abschied von
{P:Gertrud Schäfer}
geb. {P:Lindner}
* 3. Mai 1936   † 11. Februar 2024
In stiller Trauer: {P:Klaus} und {P:Renate} mit Familie
Traueranschrift: Familie {P:Schäfer}, {A:Am Rathaus 3, 88212 Ravensburg}
Die Trauerfeier findet auf dem {L:Hauptfriedhof} statt.`,
  },
  {
    lang: 'de',
    kind: 'police report',
    text: `Strafanzeige Az. 2024/118832
Anzeigenerstatter: {P:Yusuf Demir}, wohnhaft {A:Hauptstr. 5, D-79098 Freiburg im Breisgau}
Sachverhalt: Am 14.03. wurde das Fahrrad des Anzeigeerstatters vor dem Gebäude {A:Bertoldstraße 17, 79098 Freiburg} entwendet. Zeuge: {P:Lea Brandt}, {A:Gut Hohenfelde 2, 24257 Hohenfelde}.
Sachbearbeiter: POK {P:Wolfgang Reiter}`,
  },
  {
    lang: 'de',
    kind: 'invoice',
    text: `RECHNUNG Nr. 2024-117
{L:Elektro Maier} GmbH · {A:Industriestraße 12 · 73037 Göppingen}
An
Herrn {P:Tobias Kern}
{A:Schillerplatz 4
73033 Göppingen}
Zahlbar innerhalb 14 Tagen. USt-IdNr. DE123456789`,
  },
  {
    lang: 'de',
    kind: 'delivery note',
    text: `LIEFERSCHEIN 55812
Lieferanschrift:
{A:Brauerei Kesselring
Am Bahnhof 1
97340 Marktbreit}
Rechnungsanschrift: {A:Postfach 10 11 20, 97300 Kitzingen}
Fahrer: {P:Holger}`,
  },
  {
    lang: 'de',
    kind: 'real estate listing',
    text: `Schöne 3-Zimmer-Wohnung in Zürich-Wiedikon
{A:Birmensdorferstrasse 150, 8003 Zürich}
Nähe {L:Goldbrunnenplatz}, ruhige Lage. Besichtigung nach Vereinbarung mit Herrn {P:Meier} von {L:Wincasa}, {A:Bahnhofstrasse 21, 8001 Zürich}.`,
  },
  {
    lang: 'de',
    kind: 'forum post',
    text: `Re: Gute Werkstatt in Köln?
Beitrag von kölsche_jung

Ich bin bei der Werkstatt in der {A:Venloer Str. 601, 50827 Köln}, ganz zuverlässig. Frag nach {P:Uwe}. Die auf der {L:Aachener Straße} würde ich meiden.
Grüße {P:Stefan}`,
  },
  {
    lang: 'de',
    kind: 'all-caps form',
    text: `ANMELDUNG BEI DER MELDEBEHÖRDE
FAMILIENNAME: {P:KOWALCZYK}
VORNAMEN: {P:PIOTR}
NEUE WOHNUNG: {A:GOETHESTRASSE 17, 2. OG LINKS, 04109 LEIPZIG}
BISHERIGE WOHNUNG: {A:UL. DŁUGA 5, 80-831 GDAŃSK}
UNTERSCHRIFT: {P:P. KOWALCZYK}`,
  },
  // ---------------------------------------------------------------- Italian
  {
    lang: 'it',
    kind: 'support chat',
    text: `[11:30] {P:Chiara} (Enel): Buongiorno, come posso aiutarla?
[11:31] {P:Davide Ferraris}: salve, vorrei spostare la fornitura al nuovo indirizzo {A:Corso Francia 212/B
10143 Torino}
[11:32] {P:Chiara} (Enel): Certo {P:Davide}. Il vecchio indirizzo è {A:Via Nizza 88, 10126 Torino}?
[11:32] {P:Davide Ferraris}: sì esatto, cell. 347 1234567`,
  },
  {
    lang: 'it',
    kind: 'cv',
    text: `CURRICULUM VITAE
{P:Giulia Mancini}
Residenza: {A:Lungotevere Michelangelo 9, 00192 Roma}
Tel. 06 1234 5678

ESPERIENZE
Architetta, {L:Studio Fuksas}, {A:Piazza del Monte di Pietà 30, 00186 Roma} (2018 – oggi)
Corso di formazione 2017, {L:Ordine degli Architetti}`,
  },
  {
    lang: 'it',
    kind: 'obituary',
    text: `È mancato all'affetto dei suoi cari
{P:Giuseppe Brambilla}
di anni 87
Ne danno il triste annuncio la moglie {P:Carla}, i figli {P:Paolo} con {P:Silvia}, {P:Marta} con {P:Luca}.
I funerali si terranno nella {L:Chiesa di San Vittore}. La salma riposa presso la casa funeraria {L:San Siro}, {A:Via Novara 120, 20147 Milano}.`,
  },
  {
    lang: 'it',
    kind: 'police report',
    text: `VERBALE DI DENUNCIA
Il sottoscritto {P:Antonio Esposito}, residente in {A:Vico Lungo Gelso 12, 80134 Napoli}, denuncia il furto del proprio scooter, parcheggiato in {L:Piazza Dante} la sera del 3 marzo.
Testimone: {P:Rosaria De Luca}, domiciliata in {A:C.so Vittorio Emanuele 34, 80121 Napoli}.
Il verbalizzante: Brig. {P:Salvatore Russo}`,
  },
  {
    lang: 'it',
    kind: 'real estate listing',
    text: `VENDESI – Casale in pietra con vigneto
{A:Località Poggio alle Mura 4, 53024 Montalcino (SI)}
Immerso nelle colline, a due passi da {L:Castello Banfi}.
Agenzia {L:Toscana Immobili}, {A:Piazza del Popolo 2, 53024 Montalcino SI}. Referente: {P:Marco Bindi}`,
  },
  {
    lang: 'it',
    kind: 'invoice',
    text: `FATTURA N. 118/2024
{L:Ferramenta Colombo} S.n.c.
{A:V.le Europa 20 - 20093 Cologno Monzese (MI)}
P. IVA 01234567890
Cliente: {P:Elena Galli}
{A:Via Roma 12 - 20121 Milano MI}`,
  },
  {
    lang: 'it',
    kind: 'delivery note',
    text: `DOCUMENTO DI TRASPORTO n. 2281
Destinatario: {L:Pasticceria Dolce Vita}
Luogo di destinazione: {A:Fraz. San Martino 12, 12050 Castagnito (CN)}
Vettore: {L:Bartolini}
Firma conducente: {P:Gianni}
Corrispondenza: {A:Casella Postale 45, 12051 Alba}`,
  },
  {
    lang: 'it',
    kind: 'all-caps form',
    text: `MODULO DI ISCRIZIONE
COGNOME: {P:LOMBARDI}
NOME: {P:FRANCESCA}
INDIRIZZO: {A:PIAZZA GARIBALDI 3, 43121 PARMA (PR)}
DOMICILIO (SE DIVERSO): {A:STRADA DEL TAGLIO 27, 43126 PARMA}
FIRMA: {P:F. LOMBARDI}`,
  },
  // ---------------------------------------------------------------- Dutch
  {
    lang: 'nl',
    kind: 'support chat',
    text: `[16:02] {P:Sanne} (PostNL): Hoi! Waarmee kan ik je helpen?
[16:03] {P:Joost van Dijk}: mijn pakket is naar het verkeerde adres gegaan, het moest naar {A:Prinsengracht 263, 1016 GV Amsterdam}
[16:04] {P:Sanne} (PostNL): Vervelend {P:Joost}. Het ligt nu bij het servicepunt {A:Haarlemmerdijk 40, 1013 JE Amsterdam}.
[16:05] {P:Joost van Dijk}: top, ik haal het morgen op`,
  },
  {
    lang: 'nl',
    kind: 'cv',
    text: `Curriculum Vitae
{P:Femke de Groot}
{A:Oudegracht 210-A
3511 NV Utrecht}
06 12345678

Werkervaring
Beleidsadviseur, {L:Gemeente Utrecht}, {A:Stadsplateau 1, 3521 AZ Utrecht} (2019 – heden)
Stagiair, {L:Rijkswaterstaat} (2017)`,
  },
  {
    lang: 'nl',
    kind: 'obituary',
    text: `Intens verdrietig nemen wij afscheid van
{P:Hendrik Jan Mulder}
echtgenoot van {P:Wilma Mulder-Bakker}
De uitvaart vindt plaats in de {L:Grote Kerk} te Zwolle.
Correspondentieadres: {A:Dorpsweg 4, 1713 HA Obdam}`,
  },
  {
    lang: 'nl',
    kind: 'police report',
    text: `PROCES-VERBAAL VAN AANGIFTE
Aangever: {P:Mohammed El Amrani}, wonende {A:Laan van Nieuw Oost-Indië 131, 2593 BM Den Haag}.
Aangever verklaarde dat zijn fiets werd gestolen bij het station aan het {L:Koningin Julianaplein}. Getuige {P:Ilse Vermeer}, {A:Bezuidenhoutseweg 12, 2594 AV Den Haag}.
Verbalisant: hoofdagent {P:R. de Vries}`,
  },
  {
    lang: 'nl',
    kind: 'real estate listing',
    text: `TE KOOP – Ruim herenhuis in Gent
{A:Kerkstraat 12 bus 3, 9000 Gent}
Op wandelafstand van de {L:Korenmarkt}. Vraagprijs € 495.000.
Makelaar {L:Era Domus}, {A:Kortrijksesteenweg 300, 9000 Gent}, contact {P:Pieter Claes}`,
  },
  {
    lang: 'nl',
    kind: 'invoice',
    text: `FACTUUR 2024-0088
{L:Bakkerij Van der Linden} B.V.
{A:Postbus 2040, 3000 CA Rotterdam}
Aan: Dhr. {P:B. Jansen}
{A:Westersingel 55
3014 GS Rotterdam}
KvK 12345678`,
  },
  {
    lang: 'nl',
    kind: 'all-caps form',
    text: `VERHUISFORMULIER
ACHTERNAAM: {P:VAN DEN BERG}
VOORNAMEN: {P:ANNA MARIA}
NIEUW ADRES: {A:MOLENWEG 17, 7461 BK RIJSSEN}
OUD ADRES: {A:BURGEMEESTER PRINSSTRAAT 3, 7461 AB RIJSSEN}
HANDTEKENING: {P:A.M. VAN DEN BERG}`,
  },
  // ---------------------------------------------------------------- Polish
  {
    lang: 'pl',
    kind: 'support chat',
    text: `[13:40] {P:Karolina} (InPost): Dzień dobry, w czym mogę pomóc?
[13:41] {P:Tomasz Nowicki}: paczka miała przyjść na {A:ul. Marszałkowska 84/92 m. 15, 00-514 Warszawa} a nic nie ma
[13:42] {P:Karolina} (InPost): Przepraszam {P:Tomaszu}. Paczka czeka w paczkomacie przy {A:al. Jerozolimskie 65/79, 00-697 Warszawa}.
[13:43] {P:Tomasz Nowicki}: dzięki`,
  },
  {
    lang: 'pl',
    kind: 'cv',
    text: `{P:Agnieszka Wiśniewska}
{A:os. Piastowskie 12/5, 61-162 Poznań}
tel. 601 234 567

Doświadczenie
Księgowa, {L:Grupa Żywiec}, {A:ul. Browarna 88, 34-300 Żywiec} (2018 – obecnie)
Asystentka, {L:Deloitte} (2015 – 2018)`,
  },
  {
    lang: 'pl',
    kind: 'obituary',
    text: `Z głębokim żalem zawiadamiamy, że zmarł
śp. {P:Stanisław Kowalczyk}
Msza żałobna odbędzie się w kościele {L:św. Anny}. Pogrążona w smutku rodzina.
Adres do korespondencji: {A:Wola Rzędzińska 412, 33-150 Wola Rzędzińska}`,
  },
  {
    lang: 'pl',
    kind: 'police report',
    text: `PROTOKÓŁ PRZYJĘCIA ZAWIADOMIENIA
Zawiadamiający: {P:Marek Zieliński}, zam. {A:pl. Grunwaldzki 8/3, 50-384 Wrocław}
Oświadczam, że w dniu 12.03 skradziono mój rower sprzed budynku przy {A:ul. Piłsudskiego 15, 50-044 Wrocław}. Świadek: {P:Ewa Mazur}.
Przyjął: asp. {P:Jan Wróbel}`,
  },
  {
    lang: 'pl',
    kind: 'invoice',
    text: `FAKTURA VAT nr 12/03/2024
Sprzedawca: {L:Drukarnia Łódzka} Sp. z o.o.
{A:ul. Piotrkowska 120, 90-006 Łódź}
Nabywca: {P:Katarzyna Lewandowska}
{A:skr. poczt. 12, 31-000 Kraków}
NIP 725-18-01-126`,
  },
  {
    lang: 'pl',
    kind: 'all-caps form',
    text: `WNIOSEK O WYDANIE DOWODU
NAZWISKO: {P:DĄBROWSKI}
IMIONA: {P:PAWEŁ ANDRZEJ}
ADRES ZAMELDOWANIA: {A:UL. KOŚCIUSZKI 7 M. 2, 40-049 KATOWICE}
PODPIS: {P:P. DĄBROWSKI}`,
  },
  // ---------------------------------------------------------------- Portuguese
  {
    lang: 'pt',
    kind: 'support chat',
    text: `[15:10] {P:Bruna} (Nubank): Oi! Como posso ajudar?
[15:11] {P:Rafael Souza}: oi, quero atualizar meu endereço para {A:Av. Paulista, 2202, cj. 51, Bela Vista, São Paulo - SP, 01310-300}
[15:12] {P:Bruna} (Nubank): Certo {P:Rafael}! O anterior era {A:Rua Oscar Freire, 379 - Jardins, São Paulo - SP, 01426-001}?
[15:12] {P:Rafael Souza}: isso`,
  },
  {
    lang: 'pt',
    kind: 'cv',
    text: `{P:Inês Carvalho Pereira}
{A:Rua da Boavista 12, 3.º Esq.
4050-263 Porto}
Telemóvel: 912 345 678

Experiência
Engenheira de software, {L:Farfetch}, {A:Rua da Lionesa 446, 4465-671 Leça do Balio} (2019 – presente)
Estagiária, {L:Sonae Sierra} (2017)`,
  },
  {
    lang: 'pt',
    kind: 'obituary',
    text: `Faleceu {P:Maria Adelaide Fonseca}, de 84 anos, natural de Viseu.
A família participa que o funeral se realiza amanhã na {L:Igreja da Sé}. O corpo está em câmara ardente na {L:Agência Funerária Santos}, {A:Travessa do Carmo 3, 1200-095 Lisboa}.
Residência: {A:Lugar de Cima, 4730-400 Vila Verde}`,
  },
  {
    lang: 'pt',
    kind: 'police report',
    text: `AUTO DE DENÚNCIA
Denunciante: {P:João Pedro Almeida}, residente na {A:Avenida da República 55, 6.º Dto., 1050-187 Lisboa}.
Declara que foi assaltado na {L:Rua Augusta} junto ao {L:Arco}. Testemunha: {P:Sofia Matos}, {A:Estrada Nacional 2, km 45, 6100-532 Sertã}.
O agente: {P:Rui Lopes}`,
  },
  {
    lang: 'pt',
    kind: 'real estate listing',
    text: `VENDE-SE apartamento de 2 quartos na Asa Norte
{A:SQN 308 Bloco C apto 402, Asa Norte, Brasília - DF, 70747-030}
Próximo ao {L:Parque da Cidade}. Falar com Corretora {P:Juliana Prado} na {L:Imobiliária Lago Sul}, {A:SHIS QI 11 Bloco J, Lago Sul, Brasília - DF, 71625-500}.`,
  },
  {
    lang: 'pt',
    kind: 'invoice',
    text: `NOTA FISCAL 000.118
Emitente: {L:Papelaria Central} Ltda.
{A:Caixa Postal 45, 13010-970 Campinas - SP}
Destinatário: {P:Luiz Fernando Barros}
{A:Rua Barão de Jaguara, 1481, sala 12, Centro, Campinas - SP, CEP 13015-002}`,
  },
  {
    lang: 'pt',
    kind: 'all-caps form',
    text: `FICHA DE INSCRIÇÃO
NOME COMPLETO: {P:ANTÓNIO MANUEL TEIXEIRA}
MORADA: {A:RUA DE CEDOFEITA 510, 2.º FRENTE, 4050-174 PORTO}
MORADA FISCAL: {A:APARTADO 1234, 4001-801 PORTO}
ASSINATURA: {P:A. TEIXEIRA}`,
  },

  // ---------------------------------------------------------------- a second round, written after
  // the first was read: addresses in sentences, without codes, in tables, cut by OCR.
  {
    lang: 'en',
    kind: 'slack export',
    text: `#facilities
{P:Nadia Rahman}  11:02 AM
parcels for the team now go to {A:Unit 12, Canalside Works, 4 Wharf Road, London N1 7GR} — reception is on the ground floor
{P:George Ellis}  11:05 AM
and returns? still the {L:Hackney} depot at {A:90 Mare Street, London E8 4RT}?
{P:Nadia Rahman}  11:06 AM
yes, c/o {P:Priya} on the loading bay`,
  },
  {
    lang: 'en',
    kind: 'forum post',
    text: `Re: Noise complaint, what are my rights?
posted by flat_b_fed_up

I rent the top floor at {A:27 Clarendon Road, Southsea, Portsmouth PO5 2EQ} and the bar next door ({L:The Anchor}) plays music till 3am. The council office is at {A:Civic Offices, Guildhall Square, Portsmouth PO1 2AL} if anyone wants to write too. I tried the {L:Guildhall Square} reception but they were closed.`,
  },
  {
    lang: 'en',
    kind: 'invoice',
    text: `| Item | Qty | Price |
| --- | --- | --- |
| Boiler service | 1 | £95.00 |

Invoice to: {P:Mr. A. Kowalski}, {A:Flat 2, 15 Victoria Terrace, Leamington Spa CV31 3AB}
Remit to: {L:Midlands Heating} Ltd, {A:PO Box 5521, Coventry CV1 9ZZ}
Terms: 14 days`,
  },
  {
    lang: 'es',
    kind: 'forum post',
    text: `Re: ¿Empadronarse sin contrato?
Mensaje de nómada_digital

Yo vivo en {A:calle de Embajadores 54, 3.º izquierda, 28012 Madrid} y me empadroné con una autorización del dueño. La oficina de atención al ciudadano más cercana está en {A:Plaza de la Villa 4, 28005 Madrid}. No vayáis a la de la {L:Calle Mayor}, siempre hay cola.`,
  },
  {
    lang: 'es',
    kind: 'insurance report',
    text: `INFORME PERICIAL – SINIESTRO 2024/00871
Asegurado: {P:Gonzalo Ibáñez Ruiz}
Dirección del riesgo: {A:Urbanización Los Pinos, parcela 14, 03590 Altea (Alicante)}
Causa: rotura de tubería en la vivienda colindante, sita en {A:C/ Los Almendros 3, 03590 Altea}, propiedad de {P:Mercedes Blasco}.
El perito {P:Álvaro Sanchis} visitó el inmueble el 4 de marzo.`,
  },
  {
    lang: 'es',
    kind: 'ocr text',
    text: `CONTRATO DE ARRENDAMIENTO
ARRENDADOR: {P:D. Luis Cabrera Montes}, con domicilio en {A:Av. de Andalucía, 112 - 2ºB
29007 Málaga}
ARRENDATARIA: Dña. {P:Sonia Peral}
INMUEBLE: {A:C/ Mármoles 19, 1º, 29007 Málaga}`,
  },
  {
    lang: 'fr',
    kind: 'police report',
    text: `RAPPORT D'INTERVENTION
Requérante : Mme {P:Sylvie Texier}, domiciliée {A:14 bis, rue du Général Leclerc, 57000 Metz}.
Les faits se sont produits devant le commerce situé {A:3 place Saint-Louis, 57000 Metz}. Le mis en cause, M. {P:Kévin Marchal}, demeure {A:Les Hauts de Queuleu, bât. C, 57070 Metz}.
Rédacteur : {P:Gardien de la paix Hugo Faure}`,
  },
  {
    lang: 'fr',
    kind: 'wedding invitation',
    text: `Après la cérémonie, nous vous attendons au
{A:Domaine des Trois Chênes
Route de Saint-Paul
06570 Saint-Paul-de-Vence}
Réponse avant le 15 mai auprès de {P:Margaux} : {A:9, chemin des Oliviers, 06140 Vence} ou par téléphone au 06 12 34 56 78.`,
  },
  {
    lang: 'de',
    kind: 'forum post',
    text: `Re: Erfahrungen mit Hausverwaltung?
Beitrag von mieterin_aus_hh

Unsere Verwaltung sitzt in der {A:Mönckebergstraße 7, 20095 Hamburg}. Die Wohnung selbst ist in der {A:Osterstraße 112 in 20259 Hamburg}, 3. Stock. Der Hausmeister wohnt gleich nebenan am {A:Heußweg 35}. Wer auf die {L:Reeperbahn} will, hat es nicht weit.`,
  },
  {
    lang: 'de',
    kind: 'insurance report',
    text: `KFZ-SCHADENMELDUNG
Versicherungsnehmer: {P:Dr. Jürgen Albers}, {A:Am Lindenhof 14, 33602 Bielefeld}
Unfallgegner: {P:Sevgi Yıldırım}, {A:Detmolder Str. 220
33604 Bielefeld}
Unfallort: Kreuzung {L:Herforder Straße} / {L:Jöllenbecker Straße}
Werkstatt: {L:Autohaus Brand}, {A:Eckendorfer Str. 85, 33609 Bielefeld}`,
  },
  {
    lang: 'it',
    kind: 'forum post',
    text: `Re: Affitto a Bologna, zona università
scritto da fuorisede_98

Io abitavo in {A:via Zamboni 33, 40126 Bologna}, comodissimo. Ora sto in {A:Strada Maggiore 60}, secondo piano. L'agenzia che mi ha aiutato ha sede in {A:Piazza Galvani 3, 40124 Bologna}. Evitate i palazzi di {L:Via Irnerio} senza riscaldamento.`,
  },
  {
    lang: 'it',
    kind: 'invoice',
    text: `FATTURA ELETTRONICA N. 44/2024
Cedente: {L:Idraulica Fratelli Sala} S.r.l. – {A:Via dell'Artigianato 8/10, 24035 Curno (BG)}
Cessionario: {P:Marco Pellegrini}
Domicilio fiscale: {A:Via Borgo Palazzo 105, 24125 Bergamo BG}
Pagamento: bonifico IBAN IT60 X054 2811 1010 0000 0123 456`,
  },
  {
    lang: 'nl',
    kind: 'insurance report',
    text: `SCHADEMELDING WOONHUIS
Verzekeringnemer: {P:Ruud Bakker}
Risicoadres: {A:Zonnebloemstraat 18
5701 RB Helmond}
Veroorzaker: buurman {P:Kees Janssen}, {A:Zonnebloemstraat 20, Helmond}
Expert: {P:Anouk Willems} ({L:Crawford})`,
  },
  {
    lang: 'nl',
    kind: 'wedding invitation',
    text: `{P:Lieke} & {P:Daan}
gaan trouwen!
Vrijdag 14 juni om 14.00 uur in
{A:Kasteel de Haar, Kasteellaan 1, 3455 RR Haarzuilens}
Feest vanaf 20.00 uur. Cadeautip: een bijdrage voor onze reis. Graag reageren naar {A:Wilhelminapark 22, 3581 NK Utrecht}`,
  },
  {
    lang: 'pl',
    kind: 'forum post',
    text: `Re: Dobry mechanik w Krakowie?
Napisał: krakus_77

Polecam warsztat na {A:ul. Zakopiańskiej 62, 30-418 Kraków}, pytajcie o pana {P:Zbyszka}. Drugi dobry jest na {A:os. Kolorowym 4, 31-938 Kraków}. Omijajcie ten przy {L:Rondzie Mogilskim}.`,
  },
  {
    lang: 'pl',
    kind: 'wedding invitation',
    text: `{P:Magdalena} i {P:Piotr}
mają zaszczyt zaprosić na uroczystość zaślubin,
która odbędzie się 7 września o godz. 15:00 w kościele {L:św. Jakuba},
a przyjęcie weselne w {A:Dworze Zbożenna, Zbożenna 1, 26-400 Przysucha}.
Prosimy o potwierdzenie: {A:ul. Lipowa 8/2, 26-600 Radom}`,
  },
  {
    lang: 'pt',
    kind: 'delivery note',
    text: `GUIA DE REMESSA GR 2024/512
Expedidor: {L:Têxteis do Ave} Lda., {A:Zona Industrial de Pevidém, Lote 7, 4835-080 Guimarães}
Destinatário: {P:Sónia Rebelo}
Local de descarga: {A:Rua Dr. António Granjo, 45 r/c
5000-556 Vila Real}
Transportador: {L:Luís Simões}`,
  },
  {
    lang: 'pt',
    kind: 'slack export',
    text: `#escritorio-sp
{P:Thiago Moreira}  09:40
gente, o novo endereço é {A:Rua Funchal, 418, 12º andar, Vila Olímpia, São Paulo - SP, 04551-060}
{P:Larissa Duarte}  09:42
a correspondência antiga ainda chega na {A:Alameda Santos, 1000 - Cerqueira César, São Paulo/SP, CEP 01418-100}?
{P:Thiago Moreira}  09:43
chega, mas fala com a {P:Bia} da recepção`,
  },
];
