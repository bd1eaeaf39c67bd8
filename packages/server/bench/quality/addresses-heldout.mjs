// Address-rich texts of the same genres and languages as addresses-dev.mjs, with the same markup,
// kept apart: written before the address rules were tuned on addresses-dev.mjs and never looked
// at while tuning; only its totals are printed.
export const ADDRESSES_HELDOUT = [
  // ---------------------------------------------------------------- English
  {
    lang: 'en',
    kind: 'support chat',
    text: `Chat with Harbourside Energy
{P:Ahmed Qureshi}: Hi, I moved house last week
{P:Jodie} (Harbourside): Welcome! What's the new supply address?
{P:Ahmed Qureshi}: {A:Flat 6, Kestrel Court, 19 Mill Road, Cambridge CB1 2AD}
{P:Jodie} (Harbourside): Lovely, and the final reading at {A:58 Histon Road, Cambridge CB4 3JP}?
{P:Ahmed Qureshi}: 04512, sorry I'm on 07911 123456 if easier`,
  },
  {
    lang: 'en',
    kind: 'cv',
    text: `{P:Oluwakemi Adebayo-Price}
{A:34 Belvoir Street, Hull HU5 3LP}
kemi.ap@example.co.uk | 07700 900812

CAREER HISTORY
Senior Nurse, {L:Castle Hill Hospital}, {A:Castle Road, Cottingham HU16 5JQ} (2017–present)
Staff Nurse, {L:Leeds General Infirmary} (2012–2017)`,
  },
  {
    lang: 'en',
    kind: 'obituary',
    text: `MURPHY, Seán ({A:Cloonagh, Ballinrobe, Co. Mayo, F31 KX20})
Peacefully, in the loving care of the staff of {L:Mayo University Hospital}. Beloved husband of {P:Bridget}, father of {P:Eamon} and {P:Gráinne}.
Reposing at his home on Tuesday from 4pm. Funeral Mass at {L:St Mary's Church}, Ballinrobe. House private on Wednesday morning please.`,
  },
  {
    lang: 'en',
    kind: 'police report',
    text: `OFFICER NOTES — burglary
Premises: {A:The Coach House, 2 Manor Farm Lane, Kingsclere, Newbury RG20 5PH}
Owner {P:Rupert Ashdown} was away; the alarm company, {L:Chubb}, called keyholder {P:Maureen Tilley} who lives at {A:1 Swan Street, Kingsclere RG20 5PP}.
Entry via rear door. Neighbour at {L:Manor Farm} saw a white van. CCTV requested from the {L:Crown Inn}.`,
  },
  {
    lang: 'en',
    kind: 'real estate listing',
    text: `TO LET — 2 bed apartment, city centre
{A:Apartment 1204, The Quarters, 8 Deansgate, Manchester M3 4LQ}
Minutes from {L:Manchester Cathedral} and {L:Victoria Station}. £1,450 pcm.
Contact {L:Bridgfords} Lettings, {A:27 King Street, Manchester M2 6AZ}. Ask for {P:Callum Reid}.`,
  },
  {
    lang: 'en',
    kind: 'invoice',
    text: `TAX INVOICE #INV-5521
{L:Sunshine Coast Plumbing} Pty Ltd
{A:PO Box 1187, Maroochydore QLD 4558}
Bill to: {P:Daniel Whitford}
{A:12 Coral Sea Drive, Mooloolaba QLD 4557}
ABN 51 824 753 556`,
  },
  {
    lang: 'en',
    kind: 'slack export',
    text: `#office-move
{P:Priya Raman}  10:14 AM
new office is {A:Suite 400, 1 Market Street, San Francisco, CA 94105} from Monday
{P:Tom Becker}  10:15 AM
nice. mail still going to {A:548 Market St #23145, San Francisco, CA 94104}?
{P:Priya Raman}  10:16 AM
yep until the lease on {L:Mission Street} ends`,
  },
  {
    lang: 'en',
    kind: 'ocr text',
    text: `C0UNCIL TAX BILL 2024/25
Account: 6610 2281
Mr {P:Kwame Mensah}
{A:41 St. Leonard's Road
Northampton
NN4 8DP}
Band: C    Annual charge: £1,902.44`,
  },
  // ---------------------------------------------------------------- Spanish
  {
    lang: 'es',
    kind: 'support chat',
    text: `[18:20] {P:Nuria} (Movistar): Buenas tardes, ¿en qué te ayudo?
[18:21] {P:Álvaro Pizarro}: quiero dar de alta la fibra en {A:Calle Sierpes 48, 2º D, 41004 Sevilla}
[18:22] {P:Nuria} (Movistar): Perfecto {P:Álvaro}. ¿Mantienes la línea de {A:Avda. Eduardo Dato 12, 41005 Sevilla}?
[18:22] {P:Álvaro Pizarro}: no, esa la doy de baja`,
  },
  {
    lang: 'es',
    kind: 'insurance report',
    text: `PARTE DE SINIESTRO – HOGAR
Tomador: {P:Marta Iglesias Vidal}
Domicilio del riesgo: {A:Rúa Nova 17, 1º, 15705 Santiago de Compostela}
Daños por agua procedentes de la vivienda superior, propiedad de {P:Xosé Manuel Castro}, con domicilio en {A:Praza de Cervantes 6, 15704 Santiago de Compostela}.
Perito: {P:Andrés Ferreiro}`,
  },
  {
    lang: 'es',
    kind: 'obituary',
    text: `EL SEÑOR DON
{P:FRANCISCO JAVIER URIARTE LEKUONA}
Falleció en Bilbao el 2 de marzo de 2024.
Sus hijos, {P:Mikel} y {P:Arantza}; nietos y demás familia.
Funeral en la {L:Basílica de Begoña}. Tanatorio {L:Bilbao}, {A:Calle Zabalbide 90, 48006 Bilbao}.`,
  },
  {
    lang: 'es',
    kind: 'real estate listing',
    text: `Se vende casa de pueblo con huerto
{A:Calle Eras Altas 5, 42112 Ólvega (Soria)}
A 5 minutos de la {L:Sierra del Moncayo}. Precio: 78.000 €.
Interesados llamar a {P:Fermín} al 975 12 34 56 o escribir a {A:Apartado 33, 42080 Soria}.`,
  },
  {
    lang: 'es',
    kind: 'delivery note',
    text: `NOTA DE ENTREGA 22871
Cliente: {L:Bodegas Txakoli Ametzaga}
Entregar en: {A:Barrio Ametzaga 12, 48170 Zamudio, Bizkaia}
Transportista: {L:Seur}
Firma: {P:Jon Ametzaga}`,
  },
  {
    lang: 'es',
    kind: 'forum post',
    text: `Re: Recomendación de dentista en Buenos Aires
Escrito por porteña_90

Yo voy a la doctora {P:Valeria Sosa}, el consultorio está en {A:Av. Santa Fe 1845, piso 3, C1123 CABA}. Muy buena atención. La clínica de la {L:Avenida Corrientes} es más cara.
Saludos!`,
  },
  {
    lang: 'es',
    kind: 'all-caps form',
    text: `HOJA DE RECLAMACIONES
NOMBRE: {P:ISMAEL CORTÉS HEREDIA}
DIRECCIÓN: {A:PLAZA DE LA CONSTITUCIÓN 2, BAJO, 18001 GRANADA}
ESTABLECIMIENTO: {L:CAFETERÍA ALHAMBRA}, {A:C/ REYES CATÓLICOS 15, 18009 GRANADA}
FIRMA: {P:I. CORTÉS}`,
  },
  // ---------------------------------------------------------------- French
  {
    lang: 'fr',
    kind: 'support chat',
    text: `[10:40] {P:Élodie} (EDF) : Bonjour, je vous écoute.
[10:41] {P:Patrice Lemoine} : bonjour, je voudrais résilier le contrat du {A:9 rue des Carmes, 35000 Rennes} et ouvrir un compteur au {A:Lieu-dit Kerbihan, 56340 Carnac}
[10:42] {P:Élodie} (EDF) : Très bien {P:Patrice}, je m'en occupe.`,
  },
  {
    lang: 'fr',
    kind: 'obituary',
    text: `Mme {P:Simone Bertrand}, née {P:Rousseau}
s'est éteinte le 8 février à l'âge de 93 ans.
La cérémonie religieuse sera célébrée le lundi 12 février en l'église {L:Saint-Pierre} d'Angers.
Ni fleurs ni couronnes. Famille {P:Bertrand}, {A:22 avenue Pasteur, 49100 Angers}.`,
  },
  {
    lang: 'fr',
    kind: 'insurance report',
    text: `DÉCLARATION DE SINISTRE – AUTOMOBILE
Assuré : M. {P:Olivier Garnier}, {A:15 rue du Faubourg Saint-Antoine, 75011 Paris}
Tiers : Mme {P:Hélène Brunet}, {A:Résidence du Parc, Bât. C, 2 allée Mozart, 92160 Antony}
Lieu de l'accident : carrefour {L:Boulevard Voltaire} / {L:Rue Oberkampf}
Expert : cabinet {L:BCA Expertise}`,
  },
  {
    lang: 'fr',
    kind: 'invoice',
    text: `FACTURE N° 2024-221
{L:Menuiserie Dubreuil}
{A:ZI des Pins, 14 rue Gustave Eiffel, 85000 La Roche-sur-Yon}
Client : M. et Mme {P:Fabre}
{A:Le Bourg, 85310 Nesmy}
Conditions : paiement à réception`,
  },
  {
    lang: 'fr',
    kind: 'forum post',
    text: `Re: Bonne adresse pour réparer un vélo à Genève ?
Message de velo_leman

Je vais chez {L:Cycles Plainpalais}, {A:Rue de Carouge 48, 1205 Genève}. Demande {P:Yannick}, il est top. Celui de la {L:Rue du Rhône} est trop cher.`,
  },
  {
    lang: 'fr',
    kind: 'all-caps form',
    text: `ATTESTATION D'HÉBERGEMENT
JE SOUSSIGNÉ : {P:MOUSSA KONATÉ}
DEMEURANT : {A:14 CITÉ DES FLEURS, ESC. 2, 93200 SAINT-DENIS}
ATTESTE HÉBERGER : {P:AMINATA KONATÉ}
BOÎTE POSTALE : {A:BP 4012, 93201 SAINT-DENIS CEDEX}`,
  },
  // ---------------------------------------------------------------- German
  {
    lang: 'de',
    kind: 'support chat',
    text: `{P:Miriam} (Stadtwerke): Guten Tag, was kann ich für Sie tun?
{P:Florian Brückner}: Ich möchte den Zähler ummelden. Neue Adresse {A:Gartenstraße 14, 2. OG, 72070 Tübingen}, alte Adresse {A:Neckarhalde 31, 72070 Tübingen}.
{P:Miriam} (Stadtwerke): Vielen Dank, Herr {P:Brückner}.`,
  },
  {
    lang: 'de',
    kind: 'cv',
    text: `LEBENSLAUF
{P:Jan-Philipp Oberholzer}
{A:Seestrasse 112
8820 Wädenswil}
+41 79 123 45 67

Berufserfahrung
Softwareentwickler, {L:Google Zürich}, {A:Brandschenkestrasse 110, 8002 Zürich} (seit 2020)`,
  },
  {
    lang: 'de',
    kind: 'insurance report',
    text: `Schadenmeldung Hausrat
Versicherungsnehmerin: {P:Sabine Krause}
Risikoanschrift: {A:Ulmenweg 7, 32423 Minden}
Schaden durch Leitungswasser aus der Wohnung von Herrn {P:Dieter Vogel}, {A:Ulmenweg 9, 32423 Minden}.
Gutachter: {P:Ralf Engel}, {L:Sachverständigenbüro Engel}`,
  },
  {
    lang: 'de',
    kind: 'real estate listing',
    text: `Gemütliches Einfamilienhaus am Ortsrand
{A:Zum Sportplatz 6, 56766 Ulmen}
Nahe dem {L:Ulmener Maar}. Kaufpreis 289.000 €.
Ansprechpartnerin: {P:Nicole Hartmann}, {L:Sparkasse Mittelmosel}, {A:Postfach 1140, 56841 Traben-Trarbach}`,
  },
  {
    lang: 'de',
    kind: 'delivery note',
    text: `Lieferschein Nr. 2024-4410
Empfänger: {L:Hotel Alpenblick}
{A:Dorfstraße 21
6370 Kitzbühel}
Österreich
Zugestellt von: {L:Gebrüder Weiss}, Fahrer {P:Andreas}`,
  },
  {
    lang: 'de',
    kind: 'ocr text',
    text: `MIETVERTRAG (Ausz ug)
Vermieter: {P:Heinz-Werner Lohmann}, {A:Kaiserstr. 18, 6O329 Frankfurt am Main}
Mieter: {P:Aylin Özdemir}
Mietobjekt: {A:Bergerstraße 201, 3. OG rechts, 60385 Frankfurt}
Unterschrift: {P:H.-W. Lohmann}`,
  },
  // ---------------------------------------------------------------- Italian
  {
    lang: 'it',
    kind: 'support chat',
    text: `[09:10] {P:Federica} (TIM): Buongiorno, in cosa posso esserle utile?
[09:11] {P:Matteo Rinaldi}: devo attivare la linea in {A:Via dei Mille 24, int. 5, 40121 Bologna}
[09:12] {P:Federica} (TIM): Perfetto {P:Matteo}. La fattura va sempre a {A:Casella Postale 118, 40100 Bologna}?
[09:12] {P:Matteo Rinaldi}: sì grazie`,
  },
  {
    lang: 'it',
    kind: 'wedding invitation',
    text: `{P:Alessandra} e {P:Tommaso}
annunciano il loro matrimonio
sabato 15 giugno alle ore 11
{L:Basilica di Santa Maria Assunta}, Positano
e dopo la cerimonia a {A:Villa Cimbrone, Via Santa Chiara 26, 84010 Ravello (SA)}
R.S.V.P. {P:Alessandra Ruocco}, 333 456 7890`,
  },
  {
    lang: 'it',
    kind: 'insurance report',
    text: `CONSTATAZIONE AMICHEVOLE
Veicolo A: {P:Roberto Marchetti}, residente in {A:Piazzale Michelangelo 3, 50125 Firenze}
Veicolo B: {P:Laura Benedetti}, residente in {A:Borgo Pinti 61, 50121 Firenze}
Luogo: incrocio tra {L:Viale dei Colli} e {L:Via San Niccolò}
Compagnia: {L:Generali}`,
  },
  {
    lang: 'it',
    kind: 'real estate listing',
    text: `AFFITTASI bilocale arredato
{A:Lungotevere dei Mellini 44, 00193 Roma}
Vista su {L:Castel Sant'Angelo}. 1.600 € al mese.
Agenzia {L:Gabetti}, {A:Largo Argentina 11, 00186 Roma}, chiedere di {P:Valentina}.`,
  },
  {
    lang: 'it',
    kind: 'forum post',
    text: `Re: meccanico onesto a Torino?
scritto da gianduja_72

Io mi trovo bene da {L:Autofficina Bertola} in {A:C.so Giulio Cesare 250, 10155 Torino}, chiedete di {P:Beppe}. Quello di {L:Corso Regina} no.`,
  },
  {
    lang: 'it',
    kind: 'all-caps form',
    text: `DICHIARAZIONE SOSTITUTIVA
IL SOTTOSCRITTO: {P:VINCENZO LO PRESTI}
RESIDENTE IN: {A:VIA LIBERTÀ 171, 90143 PALERMO (PA)}
DOMICILIATO IN: {A:CONTRADA SAN GIOVANNI 8, 90010 ALTAVILLA MILICIA}
FIRMA: {P:V. LO PRESTI}`,
  },
  // ---------------------------------------------------------------- Dutch
  {
    lang: 'nl',
    kind: 'insurance report',
    text: `SCHADEFORMULIER
Verzekerde: {P:Lotte Hendriks}
Adres: {A:Wilhelminakade 88, 3072 AP Rotterdam}
Tegenpartij: {P:Bram Smit}, {A:Heemraadssingel 140, 3021 DK Rotterdam}
Plaats ongeval: {L:Erasmusbrug}
Verzekeraar: {L:Centraal Beheer}`,
  },
  {
    lang: 'nl',
    kind: 'cv',
    text: `{P:Thijs Vermeulen}
{A:Vondellaan 23
2332 AA Leiden}
thijs@example.nl

Werkervaring
Data-analist, {L:Rabobank}, {A:Croeselaan 18, 3521 CB Utrecht} (2020 – heden)`,
  },
  {
    lang: 'nl',
    kind: 'obituary',
    text: `Na een liefdevol leven is overleden
{P:Cornelia Johanna van Leeuwen-Dekker}
weduwe van {P:Gerrit van Leeuwen}
Wij nemen afscheid in de {L:Dorpskerk} te Bunschoten.
Correspondentie: {A:Kerkstraat 5, 3751 AP Bunschoten-Spakenburg}`,
  },
  {
    lang: 'nl',
    kind: 'invoice',
    text: `FACTUUR F-2024-310
{L:Installatiebedrijf De Wit}
{A:Industrieweg 14, 5281 RW Boxtel}
Klant: Mevr. {P:S. Peeters}
{A:Grote Markt 3 bus 12, 2000 Antwerpen}
BTW BE0123456749`,
  },
  {
    lang: 'nl',
    kind: 'forum post',
    text: `Re: Goede fietsenmaker in Groningen?
Geplaatst door stadjer_88

{L:Fietsenmakerij Noord} aan de {A:Nieuwe Ebbingestraat 77, 9712 NG Groningen}, vraag naar {P:Henk}. Bij de zaak op de {L:Vismarkt} moest ik lang wachten.`,
  },
  // ---------------------------------------------------------------- Polish
  {
    lang: 'pl',
    kind: 'insurance report',
    text: `ZGŁOSZENIE SZKODY
Poszkodowany: {P:Krzysztof Jankowski}, {A:ul. Długa 44/6, 80-827 Gdańsk}
Sprawca: {P:Monika Kaczmarek}, {A:al. Grunwaldzka 210, 80-266 Gdańsk}
Miejsce zdarzenia: skrzyżowanie {L:Okopowej} i {L:Hucisko}
Ubezpieczyciel: {L:PZU}`,
  },
  {
    lang: 'pl',
    kind: 'real estate listing',
    text: `SPRZEDAM mieszkanie 3-pokojowe
{A:ul. Zwierzyniecka 12 m. 4, 31-105 Kraków}
Blisko {L:Rynku Głównego} i {L:Wawelu}. Cena 980 000 zł.
Biuro {L:Nieruchomości Wawel}, {A:ul. Grodzka 40, 31-044 Kraków}, {P:Anna Sikora}`,
  },
  {
    lang: 'pl',
    kind: 'delivery note',
    text: `LIST PRZEWOZOWY 771203
Odbiorca: {L:Piekarnia Sobczak}
Adres dostawy: {A:Stare Bielice 15, 76-039 Biesiekierz}
Kurier: {L:DPD Polska}, {P:Łukasz}
Nadawca: {L:Młyn Koszalin}, {A:Skrytka pocztowa 45, 75-900 Koszalin}`,
  },
  {
    lang: 'pl',
    kind: 'support chat',
    text: `[19:02] {P:Natalia} (Orange): Dobry wieczór, w czym mogę pomóc?
[19:03] {P:Grzegorz Wójcik}: chcę przenieść internet na {A:os. Tysiąclecia 30/12, 40-871 Katowice}
[19:04] {P:Natalia} (Orange): Dobrze, panie {P:Grzegorzu}. Czy faktury dalej na {A:ul. Mariacka 9, 40-014 Katowice}?`,
  },
  {
    lang: 'pl',
    kind: 'all-caps form',
    text: `FORMULARZ ZGŁOSZENIOWY
IMIĘ I NAZWISKO: {P:JOANNA PIETRZAK}
ADRES: {A:AL. NIEPODLEGŁOŚCI 18 M. 7, 02-653 WARSZAWA}
ADRES DO KORESPONDENCJI: {A:SKR. POCZT. 88, 00-950 WARSZAWA}
PODPIS: {P:J. PIETRZAK}`,
  },
  // ---------------------------------------------------------------- Portuguese
  {
    lang: 'pt',
    kind: 'support chat',
    text: `[14:30] {P:Joana} (MEO): Olá, em que posso ajudar?
[14:31] {P:Tiago Marques}: boa tarde, quero mudar a fibra para a {A:Rua do Almada 320, 2.º, 4050-032 Porto}
[14:32] {P:Joana} (MEO): Claro {P:Tiago}. E a fatura continua para {A:Apartado 5021, 4018-001 Porto}?
[14:32] {P:Tiago Marques}: sim`,
  },
  {
    lang: 'pt',
    kind: 'insurance report',
    text: `PARTICIPAÇÃO DE SINISTRO
Segurado: {P:Carlos Eduardo Nogueira}, {A:Rua Visconde de Pirajá, 414, apto 801, Ipanema, Rio de Janeiro - RJ, 22410-002}
Terceiro: {P:Fernanda Lima}, {A:Av. Atlântica, 1702, Copacabana, Rio de Janeiro - RJ, 22021-001}
Local: {L:Rua Farme de Amoedo}
Seguradora: {L:Porto Seguro}`,
  },
  {
    lang: 'pt',
    kind: 'real estate listing',
    text: `VENDE-SE moradia T3 com quintal
{A:Rua das Flores 18, Azeitão, 2925-565 Setúbal}
Perto da {L:Serra da Arrábida}. Preço: 320 000 €.
{L:Remax} Setúbal, {A:Av. Luísa Todi 290, 2900-452 Setúbal}. Contacto: {P:Helena Sousa}`,
  },
  {
    lang: 'pt',
    kind: 'wedding invitation',
    text: `{P:Beatriz} e {P:Duarte}
têm o prazer de vos convidar para o seu casamento
no dia 6 de julho, às 16h, na
{A:Quinta da Aveleda, Rua da Aveleda 2, 4560-570 Penafiel}
Confirmação até 1 de junho para {P:Beatriz Antunes}`,
  },
  {
    lang: 'pt',
    kind: 'forum post',
    text: `Re: Alguém conhece um bom eletricista em BH?
postado por mineirinho

Chamei o {P:Wanderley}, a loja dele fica na {A:Rua dos Guajajaras, 910 - Centro, Belo Horizonte - MG, 30180-100}. Preço justo. Evitem a da {L:Avenida Afonso Pena}.`,
  },
  {
    lang: 'pt',
    kind: 'ocr text',
    text: `C0MPROVATIVO DE M0RADA
Nome: {P:Sandra Cristina Moreira}
Morada: {A:Urbanização Quinta do Conde, Lote 14, 2.º Esq.
2975-333 Quinta do Conde}
Emitido por: {L:Junta de Freguesia}`,
  },
];
