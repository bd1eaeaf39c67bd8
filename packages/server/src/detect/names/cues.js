// @ts-check
// The words around a name or an address that a careful reader goes by, in the languages we read
// (English, Spanish with Catalan, Basque and Galician, French, German, Italian, Portuguese, and
// the English of Turkey, South Africa, Nigeria and Kenya). All folded: lower case, no accents.

import { TwoForms } from './plane.js';

const words = (s) => new Set(s.split(/\s+/).filter(Boolean));
const alt = (s) =>
  s
    .split('|')
    .map((w) =>
      w
        .trim()
        .replace(/[.*+?^${}()[\]\\]/g, '\\$&')
        .replace(/ /g, '\\s+'),
    )
    .join('|');

// Courtesy titles, before a name. A title makes what follows a name.
export const TITLES = words(`
  mr mrs ms miss mx dr prof sir dame lady lord rev hon mstr
  sr sra srta dra d dna d.a d.ª dª don dona senor senora senorita sres
  mme mlle m monsieur madame mademoiselle me
  herr herrn frau hr fr
  dott dottssa dott.ssa dottoressa sig sigra sig.ra sigrina sig.na signor signora signorina avv ing geom arch rag
  senhor senhora sr.a sra.a
  bay bayan
  chief alhaji alhaja mallam oba
  mwalimu bi bw
  pc dc ds di dci sgt cpl lt capt cmdr insp supt pcso fr rev pastor nurse
  maitre avv notaio mgr ks ir drs ing mag dipl dipl.-ing phk pok khk kok pk pm sierz asp kom app brig mar
  mevr mevrouw dhr heer meneer mw pan pani panna
`);

// Words that open a letter or a message before the name of the one it is written to.
export const GREETINGS = words(`
  dear hi hello hey hiya morning evening afternoon greetings
  hola estimado estimada estimados estimadas querido querida apreciado apreciada buenas buenos
  bon benvolgut benvolguda estimat estimada kaixo agur ola ola
  bonjour bonsoir salut cher chere coucou
  sehr geehrte geehrter geehrtes liebe lieber hallo moin servus tag
  gentile gentilissimo gentilissima egregio egregia caro cara carissimo carissima ciao buongiorno buonasera salve
  prezado prezada prezados exmo exma exmos olá oi bom boa
  sayin merhaba
  habari jambo sawubona howzit molo dumela
  hoi hallo beste geachte goedemorgen goedemiddag dag witam czesc dzien drogi droga szanowny szanowna szanowni
  gruss grusse gruß grüß grüße vg lg mfg
  groetjes groeten pozdrawiam saludos cordialement regards cheers thanks merci grazie obrigado obrigada bedankt abrazos abracos besos bisous
`);

// Closing words of a letter; the name stands after them, on the same line or the next.
export const SIGNOFF_RE = new RegExp(
  '^(?:' +
    alt(
      'best|best regards|best wishes|regards|kind regards|warm regards|warmest regards|many thanks|thanks|thank you|thanks again|cheers|sincerely|yours sincerely|sincerely yours|yours faithfully|yours truly|yours|all the best|with thanks|love|talk soon|speak soon|take care' +
        '|saludos|un saludo|saludos cordiales|muchas gracias|gracias|atentamente|un abrazo|abrazos|besos|cordialmente|un cordial saludo|reciba un cordial saludo' +
        '|salutacions|una salutacio|cordialment|moltes gracies|gracies|besades|agurrak|ondo izan|saudos|un saudo|grazas' +
        "|cordialement|bien cordialement|bien a vous|bien a toi|amicalement|merci|merci beaucoup|salutations|sinceres salutations|a bientot|bises|je vous prie d'agreer" +
        '|mit freundlichen grussen|mit freundlichem gruss|freundliche grusse|viele grusse|beste grusse|liebe grusse|herzliche grusse|gruss|grusse|lg|vg|mfg|danke|vielen dank' +
        '|cordiali saluti|distinti saluti|saluti|un saluto|un caro saluto|grazie|grazie mille|a presto|un abbraccio' +
        '|atenciosamente|cumprimentos|com os melhores cumprimentos|melhores cumprimentos|obrigado|obrigada|abracos|beijos|um abraco|saudacoes' +
        '|met vriendelijke groet|met vriendelijke groeten|vriendelijke groet|vriendelijke groeten|hartelijke groet|hartelijke groeten|groeten|groetjes|groet|mvg|bedankt|dank je wel|dank u wel|alvast bedankt' +
        '|pozdrawiam|z powazaniem|pozdrowienia|serdecznie pozdrawiam|serdeczne pozdrowienia|dziekuje|dzieki|z wyrazami szacunku|pozdro' +
        '|valeu|abs|bjs|bisous|bises|a plus|ciao|cheers mate|thx|ta' +
        '|saygilarimla|saygilar|tesekkurler|asante|shukran|regards from|sent from my iphone',
    ) +
    ')[\\s,.!-]*$',
);

// Labels of forms, headers and records whose value is a person's name.
const PERSON_LABELS =
  'name|full name|first name|given name|given names|last name|surname|surnames|family name|middle name|maiden name|legal name|display name|nickname|names' +
  '|nombre|nombres|nombre completo|nombre y apellidos|apellido|apellidos|primer apellido|segundo apellido|nom i cognoms|cognoms|izena|abizenak|izen abizenak|nome e apelidos|apelidos' +
  "|nom|noms|prenom|prenoms|nom complet|nom de famille|nom et prenom|nom prenom|nom d'usage" +
  '|vorname|vornamen|nachname|familienname|vollstandiger name|name, vorname|geburtsname' +
  '|cognome|nome|nome completo|nome e cognome|cognome e nome|nominativo' +
  '|sobrenome|apelido|nome proprio' +
  '|ad|soyad|ad soyad|adi soyadi|isim' +
  '|author|authors|autor|autora|auteur|verfasser|autore|co-authored-by|signed-off-by|reviewed-by|acked-by|tested-by|reported-by|suggested-by|helped-by|committer' +
  '|from|to|cc|bcc|reply-to|sender|recipient|de|para|a|da|von|an|envoye par|expediteur|destinataire|remitente|destinatario|absender|empfanger|mittente|remetente' +
  '|attendees|attendee|participants|participant|present|apologies|absent|invitees|guests|speakers|speaker|panelists|members|team members|people' +
  '|asistentes|participantes|presentes|ausentes|invitados|ponentes|assistents|assistentes|presents|excuses|teilnehmer|teilnehmende|anwesend|abwesend|entschuldigt|partecipanti|presenti|assenti|invitati|relatori|katilimcilar' +
  '|assignee|assigned to|reporter|owner|requester|requested by|approved by|approver|prepared by|created by|updated by|modified by|submitted by|raised by|opened by|closed by|resolved by|handled by|agent|on behalf of' +
  '|contact|contact name|contact person|point of contact|emergency contact|next of kin|contacto|persona de contacto|interlocutor|ansprechpartner|ansprechpartnerin|kontaktperson|referente|contatto|responsavel|responsable|responsabile|verantwortlich|interlocuteur' +
  '|customer|customer name|client|client name|cliente|kunde|kundin|patient|paciente|patient name|paziente|employee|employee name|empleado|empleada|mitarbeiter|mitarbeiterin|dipendente|funcionario|colaborador|salarie|applicant|solicitante|antragsteller|candidate|candidato|candidata|candidat|beneficiary|beneficiario|beneficiaire|begunstigter|account holder|holder|titular|titulaire|kontoinhaber|intestatario' +
  '|tenant|inquilino|arrendatario|landlord|arrendador|buyer|seller|comprador|compradora|vendedor|vendedora|vendeur|acheteur|kaufer|verkaufer|acquirente|venditore|guarantor|avalista|witness|testigo|temoin|zeuge|testimone|testemunha' +
  '|signed|signature|firmado|firmado por|firma|signe|unterschrift|unterzeichnet|firmato|assinado|assinatura|student|alumno|alumna|eleve|schuler|studente|aluno|parent|guardian|tutor|padre|madre|pere|mere|vater|mutter' +
  '|driver|conductor|passenger|pasajero|passager|guest|huesped|ospite|hospede|member|socio|socia|membre|mitglied|doctor|medico|physician|gp|referred by|nurse|lawyer|abogado|avocat|rechtsanwalt|avvocato|advogado|notary|notario|notaire|notar|notaio' +
  '|user|usuario|usuaria|utente|utilisateur|utilisatrice|benutzer|benutzerin|operator|operatore|operador|operadora|operateur|operatrice|technician|tecnico|tecnica|technicien|technicienne|techniker|technikerin|comercial|commerciale|sales rep|representative|account manager|gestor|gestora|inspector|auditor|reviewer|approver|interviewer|consultant|consultor|consultora|advisor|asesor|asesora|conseiller|conseillere|berater|beraterin' +
  "|send to|ship to|deliver to|bill to|attn|attention|enviar a|envio a|a la atencion de|envoyer a|livrer a|a l'attention de|senden an|liefern an|zu handen|spedire a|consegnare a|alla cortese attenzione di|enviar para|entregar a|ao cuidado de" +
  '|chair|chaired by|host|moderator|moderador|moderateur|secretary|secretario|secretaria|minutes|minutes by|note taker|actas|acta|redactor|protokoll|verbale|verbalizzante|owner name|nome do titular';

// Words that make a label of a few words a person's label wherever they stand in it ("Patient
// surname", "Nome do pai", "Handtekening ontvanger", "Firma del solicitante", "Received by").
const ROLE_WORDS =
  'name|names|surname|surnames|forename|forenames|first name|last name|nombre|nombres|apellido|apellidos|nom|noms|prenom|prenoms|vorname|vornamen|nachname|familienname|geburtsname|cognome|nome|sobrenome|apelido|apelidos|naam|achternaam|voornaam|voornamen|roepnaam|nazwisko|nazwiska|imie|imiona' +
  '|signature|signed|signed by|unterschrift|handtekening|podpis|assinatura|signe par|firmado por|firmato da|ondertekend door' +
  '|customer|client|cliente|kunde|kundin|klant|nabywca|odbiorca|ontvanger|destinatario|destinataria|destinataire|empfanger|recipient|consignee|addressee|geadresseerde' +
  '|driver|chauffeur|fahrer|fahrerin|conductor|conductora|motorista|kierowca|autista|bezorger|courier|repartidor|coursier|kurier|zusteller|vettore' +
  '|technician|monteur|tecnico|tecnica|technicien|technicienne|techniker|monter|serviceman|installateur' +
  '|assessor|adjuster|loss adjuster|perito|sachverstandiger|sachverstandige|gutachter|expert|experte|expertise|rzeczoznawca|surveyor|handler|claim handler' +
  '|witness|testigo|zeuge|zeugin|testimone|testemunha|getuige|swiadek|temoin' +
  '|policyholder|policy holder|asegurado|asegurada|tomador|assure|assuree|versicherungsnehmer|versicherungsnehmerin|assicurato|assicurata|contraente|verzekerde|verzekeringnemer|ubezpieczony|ubezpieczona|insured|claimant|complainant|denunciante|aangever|aangeefster|zgłaszajacy|zawiadamiajacy|ofendido|ofendida|participante|comunicante|melder|geschadigte|geschadigter|beteiligte|beteiligter|betroffene|declarant|declarante|querellante|lesado|lesada|controparte|terceiro|third party' +
  '|father|mother|padre|madre|pere|mere|vater|mutter|pai|mae|vader|moeder|ojciec|matka|ojca|matki|genitore|genitori|guardian|tutor|verzorger|ouder|ouders|responsable legal|parent|parents|spouse|conyuge|conjoint|coniuge|echtgenoot|echtgenote|malzonek|esposa|esposo|marido|ehepartner|ehefrau|ehemann' +
  '|landlord|tenant|vermieter|vermieterin|mieter|mieterin|locataire|bailleur|huurder|verhuurder|najemca|wynajmujacy|inquilino|inquilina|arrendatario|arrendador|senhorio|arrendatario|locatario|locatore|conduttore' +
  '|agent|agente|makelaar|corretor|corretora|consultor|consultora|consultant|contact|contacto|contatto|ansprechpartner|ansprechpartnerin|contactpersoon|kontakt|osoba kontaktowa|notfallkontakt|next of kin|emergency contact' +
  '|patient|paciente|paziente|pacjent|pacjentka|doctor|arzt|arztin|medecin|medico|lekarz|arts|huisarts|gp|nurse|pielegniarka|verpleegkundige|enfermera|enfermero|infirmiere|infermiera' +
  '|employee|mitarbeiter|mitarbeiterin|medewerker|pracownik|dipendente|funcionario|funcionaria|empleado|empleada|salarie|salariee|worker|applicant|solicitante|antragsteller|antragstellerin|aanvrager|wnioskodawca|richiedente|requerente|candidate|candidato|candidata|kandydat' +
  '|holder|titular|titulaire|inhaber|inhaberin|intestatario|intestataria|houder|posiadacz|owner|eigenaar|wlasciciel|proprietario|propietario|propietaria|beneficiary|begunstigter|beneficiario|beneficiaire|begunstigde|beneficjent' +
  '|buyer|kaufer|kauferin|koper|kupujacy|comprador|compradora|acheteur|acheteuse|acquirente|seller|verkaufer|verkoper|sprzedajacy|vendedor|vendedora|vendeur|venditore' +
  '|student|schuler|schulerin|leerling|uczen|alumno|alumna|eleve|studente|aluno|aluna|user|usuario|benutzer|gebruiker|uzytkownik|utente|utilizador|author|autor|autora|auteur|verfasser|autore' +
  '|completed by|received by|recibido por|recibida por|atendido por|atendida por|le atendio|atendio|recu par|receptionne par|aufgenommen von|bearbeitet von|erhalten|uitgevoerd door|ontvangen door|ricevuto da|recebido por|recebi|przyjal|przyjela|sporzadzil|sporzadzila|wystawil|wystawila|odebral|odebrala|sachbearbeiter|sachbearbeiterin|bearbeiter|verbalisant|verbalizzante|instructor|agent instructeur|reporting officer|officer|officer in charge|operatore|operator|konsultant|konsultantka|doradca|berater|beraterin|conseiller|conseillere|asesor|asesora|gestor|gestora|gestionnaire';
// Words that make a label a company's, a product's or a place's, whatever else it holds.
const NOT_ROLE_WORDS =
  'company|empresa|entreprise|societe|societa|azienda|bedrijf|firmy|unternehmen|firm|organisation|organization|organizacion|bank|banco|banque|product|producto|produit|produkt|prodotto|produto|street|calle|rue|strasse|via|rua|straat|ulica|city|ciudad|ville|stadt|citta|cidade|stad|miasto|file|archivo|fichier|datei|project|proyecto|projet|projekt|progetto|team|equipo|department|hotel|shop|tienda|store|brand|marca|marke|marque|model|modelo|modell|vehicle|vehiculo|vehicule|fahrzeug|veicolo|voertuig|pojazd|account|cuenta|compte|konto|conto|conta|rekening|server|host|domain|dominio|app|application|device|dispositivo|gerat|apparaat|urzadzenie|event|evento|evenement|veranstaltung|school|escuela|ecole|schule|scuola|escola|szkola|hospital|clinic|clinica|klinik';

// A label at the start of a line or cell, with its colon, right before the value: one of the
// labels above, or a few words one of which names a person's role and none a thing's.
export const PERSON_LABEL_RE = new RegExp(
  '(?:^|[\\n\\t|;]|\\s{2})\\s*[-*•]?\\s*(?:' +
    alt(PERSON_LABELS) +
    '|(?![^:：\\n]*(?:^|[^a-z])(?:' +
    alt(NOT_ROLE_WORDS) +
    ')(?:[^a-z]|$))(?:[^\\s:：]+\\s+){0,3}(?:' +
    alt(ROLE_WORDS) +
    ')(?:\\s*\\(\\w{1,3}\\))?(?:\\s+[^\\s:：]+){0,3}' +
    ')\\s*[:：]\\s*$',
);
// Labels whose value is a list of people: the whole line after them is names.
export const LIST_LABEL_RE = new RegExp(
  '^\\s*[-*•]?\\s*(?:' +
    alt(
      'to|cc|bcc|attendees|participants|present|apologies|absent|invitees|guests|speakers|panelists|members|team members|people' +
        '|asistentes|participantes|presentes|ausentes|invitados|ponentes|assistents|assistentes|presents|excuses|teilnehmer|teilnehmende|anwesend|abwesend|entschuldigt|partecipanti|presenti|assenti|invitati|relatori|katilimcilar' +
        '|para|a|an|destinataires|destinatarios|empfanger|destinatari|authors|autores|auteurs|co-authored-by',
    ) +
    ')\\s*[:：]',
);

// Header cells of a table column of names.
export const NAME_HEADER_RE = new RegExp(
  '^\\s*(?:' +
    alt(
      'name|full name|fullname|first name|firstname|given name|last name|lastname|surname|family name|contact|contact name|customer|customer name|client|client name|employee|employee name|patient|patient name|student|owner|holder|account holder|applicant|person|author|assignee|reporter|attendee|member|driver|tenant|beneficiary|recipient|sender|manager|supervisor|lead|user|agent|advisor|representative|rep|salesperson|teacher|doctor|interviewer|guest|passenger|speaker|buyer|seller|witness|guardian|parent|spouse|partner|next of kin' +
        '|nombre|nombres|nombre completo|nombre y apellidos|apellido|apellidos|primer apellido|segundo apellido|cliente|contacto|empleado|empleada|titular|paciente|alumno|responsable|comercial|tecnico|usuario|nom i cognoms|cognoms|izena|abizenak' +
        '|nom|prenom|nom complet|nom prenom|nom de famille|salarie|titulaire|client|responsable|utilisateur' +
        '|vorname|nachname|name vorname|kunde|mitarbeiter|mitarbeiterin|patient|ansprechpartner|inhaber|benutzer|verantwortlich' +
        '|nome|cognome|nome completo|nominativo|dipendente|referente|intestatario|utente|responsabile' +
        '|sobrenome|nome do titular|ad soyad|ad|soyad|adi soyadi',
    ) +
    ')\\s*$',
  'i',
);

// Prepositions, verbs and nouns that a name follows in running text ("according to X", "her
// son X", "ask X"). Each needs a name that reads as one on its own words.
export const BEFORE_RE = new TwoForms(
  '(?:^|[^\\p{L}])(?:' +
    alt(
      'according to|as per|per|by|with|from|for|and|or|between|ask|asked|tell|told|call|called|email|emailed|message|messaged|ping|pinged|thank|thanks|thanks to|meet|met|meeting with|spoke to|spoke with|talked to|talked with|cc|contact|married|replaced|hired|introduce|introducing|welcome|congratulations|congrats|assign|assigned|dear' +
        '|segun|de parte de|con|para|por|y|e|o|entre|pregunta a|preguntale a|llama a|llame a|habla con|hable con|hable|gracias a|agradecer a|reunion con|conoci a|casado con|casada con|sustituye a|a la atencion de|att|attn|a/a|sr|sra' +
        '|segons|amb|i|de part de|gracies a' +
        "|selon|avec|par|pour|et|ou|entre|demande a|demandez a|appelle|appelez|parle avec|parle a|merci a|rencontre|marie a|mariee a|remplace|a l'attention de|de la part de" +
        '|laut|mit|von|fur|und|oder|zwischen|frag|fragen sie|ruf|rufen sie|sprach mit|danke an|dank an|treffen mit|verheiratet mit|ersetzt|zu handen|z\\. ?hd\\.?' +
        '|secondo|con|da|per|e|o|tra|fra|chiedi a|chiama|parlato con|grazie a|incontro con|sposato con|sposata con|sostituisce|alla cortese attenzione di|c\\.a\\.' +
        '|segundo|com|de|para|por|e|ou|entre|pergunte a|ligue para|falei com|falar com|obrigado a|reuniao com|casado com|casada com|substitui|a atencao de' +
        '|com o|com a|ao|a|pela|pelo|pergunta a|pergunta ao|pergunte ao|pergunta a|fale com o|fale com a|fala com o|fala com a|explicou|disse|afirmou|contou|valeu|obrigado|obrigada' +
        '|explico|dijo|comento|afirmo|declaro|conto|aseguro|anadio|gracias|pregunta por|pregunte por|con el|con la|a la|al' +
        '|avec le|avec la|chez|demande|demandez|explique|precise|raconte|a explique|a declare|a precise|merci|aupres de' +
        '|ha spiegato|spiega|racconta|ha raccontato|ha dichiarato|dichiara|chiedi|chieda|chiedete|col|con il|con la|vai da|andate da|grazie' +
        '|danke|fragen|fragen sie bitte|frag mal|bei|an' +
        '|met|door|voor|vraag|vraag het aan|vraag het even aan|aan|bel|mail|bedankt|dank' +
        '|z|ze|od|dla|przez|u|o|zapytaj|spytaj|pytaj o|zadzwon do|dzieki|dziekuje' +
        '|ask|see|ping|thanks|cheers|cc|dm|mail|with|from|by|the late|according to' +
        "|my name is|i am|i'm|this is|me llamo|soy|mi nombre es|je suis|je m'appelle|moi c'est|ich heisse|ich bin|mein name ist|mi chiamo|sono|il mio nome e|chamo-me|me chamo|sou o|sou a|sou|o meu nome e|meu nome e|ik ben|mijn naam is|ik heet|nazywam sie|jestem|mam na imie",
    ) +
    ')\\s+$',
  'u',
);

// Kin and role nouns, with the possessive or article before them ("her son", "mi jefa",
// "notre collègue", "unser Kollege", "mio fratello", "o meu pai").
export const KIN_RE = new TwoForms(
  '(?:^|[^\\p{L}])(?:' +
    alt(
      'son|daughter|wife|husband|mother|father|mom|mum|dad|brother|sister|partner|fiance|fiancee|boyfriend|girlfriend|uncle|aunt|cousin|nephew|niece|grandson|granddaughter|grandmother|grandfather|boss|manager|colleague|coworker|co-worker|teammate|friend|neighbour|neighbor|client|customer|patient|tenant|landlord|lawyer|attorney|doctor|nurse|teacher|tutor|student|assistant|secretary|intern|supervisor|director|ceo|cto|cfo|founder|lead|engineer|developer|designer|recruiter|candidate|applicant|contact|counterpart|colleagues|agent|advisor|adviser|accountant|dentist|therapist|caregiver|nanny|driver|employee|author|owner' +
        '|hijo|hija|esposa|esposo|marido|mujer|madre|padre|mama|papa|hermano|hermana|pareja|novio|novia|tio|tia|primo|prima|sobrino|sobrina|nieto|nieta|abuela|abuelo|jefe|jefa|companero|companera|amigo|amiga|vecino|vecina|cliente|clienta|paciente|inquilino|inquilina|abogado|abogada|medico|medica|doctora|enfermera|enfermero|profesor|profesora|alumno|alumna|asistente|secretaria|becario|becaria|director|directora|gerente|responsable|fundador|fundadora|tecnico|tecnica|agente|asesor|asesora|gestor|gestora|empleado|empleada' +
        '|fill|filla|germa|germana|avi|avia|cap|company|companya|veina|veí|seme|alaba|anaia|arreba|fillo|filla|irman|irma' +
        '|fils|fille|femme|mari|mere|pere|frere|soeur|conjoint|conjointe|compagnon|compagne|oncle|tante|cousin|cousine|neveu|niece|chef|patron|patronne|collegue|ami|amie|voisin|voisine|avocat|avocate|medecin|infirmier|infirmiere|professeur|eleve|stagiaire|directeur|directrice|responsable|fondateur|fondatrice|conseiller|conseillere|gestionnaire|employe|employee|locataire|proprietaire' +
        '|sohn|tochter|frau|mann|ehefrau|ehemann|mutter|vater|bruder|schwester|partnerin|onkel|tante|cousine|neffe|nichte|enkel|enkelin|oma|opa|chef|chefin|kollege|kollegin|freund|freundin|nachbar|nachbarin|anwalt|anwaltin|arzt|arztin|lehrer|lehrerin|praktikant|praktikantin|leiter|leiterin|geschaftsfuhrer|geschaftsfuhrerin|berater|beraterin|mitarbeiter|mitarbeiterin|mieter|mieterin|vermieter|vermieterin|kunde|kundin|betreuer|betreuerin|sachbearbeiter|sachbearbeiterin' +
        '|figlio|figlia|moglie|marito|madre|padre|fratello|sorella|compagno|compagna|zio|zia|cugino|cugina|nipote|nonna|nonno|capo|collega|amico|amica|vicino|vicina|avvocato|avvocata|medico|dottore|dottoressa|infermiere|infermiera|professore|professoressa|studente|studentessa|stagista|direttore|direttrice|responsabile|fondatore|fondatrice|consulente|dipendente|inquilino|inquilina|cliente' +
        '|filho|filha|esposa|marido|mae|pai|irmao|irma|namorado|namorada|tio|tia|primo|prima|sobrinho|sobrinha|neto|neta|avo|chefe|colega|amigo|amiga|vizinho|vizinha|advogado|advogada|medico|medica|enfermeiro|enfermeira|professor|professora|aluno|aluna|estagiario|estagiaria|diretor|diretora|fundador|fundadora|consultor|consultora|funcionario|funcionaria|inquilino|inquilina|cliente|filhos|filhas|netos|netas|corretor|corretora|perito|assistente|atendente' +
        '|zoon|dochter|vrouw|echtgenoot|echtgenote|moeder|vader|broer|zus|zuster|vriend|vriendin|buurman|buurvrouw|collega|baas|opa|oma|oom|tante|neef|nicht|kleinzoon|kleindochter|makelaar|advocaat|huisarts|getuige|melder|aangever|verbalisant|hoofdagent|agent|monteur' +
        '|syn|corka|zona|maz|matka|ojciec|brat|siostra|kolega|kolezanka|sasiad|sasiadka|sasiadki|przyjaciel|przyjaciolka|szef|szefowa|babcia|dziadek|wnuk|wnuczka|wnuki|ciocia|wujek|technik|kierowca|lekarz|lekarka|adwokat|mecenas|pan|pani|panem|pania|pana' +
        '|zeuge|zeugin|hausmeister|hausmeisterin|nachbar|nachbarin|ehemann|ehefrau|ansprechpartnerin|ansprechpartner|sachverstandige|sachverstandiger|monteur|techniker|enkelkinder|kinder|sohne|tochter' +
        '|children|sons|daughters|grandchildren|grandson|granddaughter|grandad|grandpa|grandma|granny|nan|nana|mum|stepson|stepdaughter|assessor|adjuster|surveyor|handler|solicitor|agent|officer|constable|detective|sergeant|inspector|witness|neighbour|landlady' +
        '|hijos|hijas|nietos|nietas|viuda|viudo|esposo|companera|comercial|perito|agente|asistente|tecnico|repartidor' +
        '|enfants|petits-enfants|petit-fils|petite-fille|epouse|epoux|veuve|veuf|voisin|voisine|temoin|agent|brigadier|commissaire|mediatrice|mediateur|gestionnaire|conseillere|conseiller' +
        '|figli|figlie|nipoti|vedova|vedovo|genero|nuora|cugina|cugino|testimone|perito|agente|appuntato|brigadiere|maresciallo|tecnico|operatore|signora|signor',
    ) +
    // "the wife of", "hijo de", "fils de", "figlia di", "zoon van", "Sohn von": the kin word, then
    // "of" and perhaps an article or "the late".
    ')(?:\\s+(?:of|de|di|da|do|du|des|del|della|van|von)(?:\\s+(?:the late|the|la|el|le|il|lo|o|a|wijlen|feu|feue))?)?,?\\s+$',
  'u',
);

// Verbs a name stands before ("X said").
export const AFTER_RE = new RegExp(
  '^(?:,\\s*)?\\s*(?:' +
    alt(
      "said|says|wrote|writes|asked|asks|replied|replies|explained|told|confirmed|confirms|added|noted|mentioned|reported|called|emailed|sent|will send|is out|is off|is on leave|joined|left|agreed|approved|signed|thinks|suggested|suggests|promised|wants|needs|has asked|has confirmed|will|would|can|could|has|had|is|was|and i|and me|'s team|'s manager" +
        '|dijo|dice|comento|comenta|explico|escribio|pregunto|confirmo|anadio|senalo|llamo|envio|enviara|quiere|necesita|ha dicho|ha confirmado|firmo|aprobo' +
        '|a dit|dit|a ecrit|ecrit|a demande|explique|a confirme|confirme|ajoute|a appele|a envoye|enverra|veut|signe|a signe' +
        '|sagte|sagt|schrieb|schreibt|fragte|meinte|erklarte|bestatigte|hat gesagt|hat bestatigt|rief an|schickt|wird|mochte|hat unterschrieben' +
        '|ha detto|dice|ha scritto|scrive|ha chiesto|ha spiegato|ha confermato|conferma|ha aggiunto|ha chiamato|ha inviato|inviera|vuole|ha firmato' +
        '|disse|diz|escreveu|perguntou|explicou|confirmou|acrescentou|ligou|enviou|enviara|quer|assinou' +
        '|zei|schreef|vroeg|belde|stuurde|heeft|wil|komt|gaat|is|was|moet|kan' +
        '|powiedzial|powiedziala|napisal|napisala|zapytal|zapytala|musi|chce|moze|ma|jest|byl|byla|przyjedzie|przyjdzie' +
        '|sign|signs|signed off|merged|pushed|shouted|called|phoned|came|went|arrived|looked|checked|sent|wrote|says|replied|agreed|confirmed|knows|thinks|wants|needs|has|had|is|was|will|did',
    ) +
    // A perfect tense after the name: "ha mandato", "ha enviado", "has asked".
    '|ha\\s+\\p{Ll}+(?:ado|ido|ato|ito|uto)|han\\s+\\p{Ll}+(?:ado|ido)|has\\s+\\p{Ll}+ed|hat\\s+\\p{Ll}+' +
    ')(?![\\p{L}])',
  'u',
);

// Words that end a company's name, or head an organisation's, a team's or a place's: a run of
// capitalised words holding one is not a person.
export const ORG_WORDS = words(`
  ltd limited llc llp inc corp corporation co company plc pty nv bv ag gmbh kg ohg ug se sa sl sau slu sas sarl sasu sci eurl spa srl snc sapa scarl lda ltda as ab oy asa aps
  holdings holding group grupo gruppe gruppo groupe partners associates consulting consultants solutions systems services technologies technology labs studio studios media capital ventures
  bank banco banca banque foundation fundacion fundacio fondazione fondation stiftung fundacao institute instituto institut istituto university universidad universitat universite universitat universita universidade college colegio school escuela escola ecole schule scuola
  hospital hospitale clinic clinica klinik clinique ospedale centre center centro zentrum museum museo musee
  club team teams equipo equipe squadra department dept departamento departement abteilung dipartimento division unit office oficina bureau buro ufficio ministry ministerio ministere ministerium ministero agency agencia agence agentur agenzia
  council consejo ayuntamiento ajuntament mairie rathaus comune camara court tribunal gericht tribunale
  hotel restaurant restaurante cafe bar pub shop store tienda boutique pharmacy farmacia apotheke pharmacie
  project proyecto projet projekt progetto projeto programme program programa sprint release version
  airlines airways air express logistics motors foods pharma energy telecom networks software cloud digital analytics health healthcare insurance seguros assurance versicherung assicurazioni
  association asociacion associacio verein associazione associacao union sindicato syndicat gewerkschaft party partido
  street road avenue lane drive calle avenida plaza carrer rua rue strasse via piazza
  basilica cathedral catedral cathedrale kathedrale cattedrale church chapel capela capilla chiesa kirche kerk eglise iglesia igreja ermita kosciol parroquia parrocchia paroquia abbey abbaye abadia abbazia
  castle castello chateau schloss kasteel zamek palacio palazzo palais palacio stadium stadion estadio stade arena theatre theater teatro opera cinema gallery galeria galleria
  hacienda quinta borgo masseria cortijo mercado parque parc parco zoo tanatorio crematorium cemetery cementerio cimetiere cimitero cemiterio friedhof cmentarz funeraria
  spa srl sas sarl gmbh bv nv ltd llc inc plc lda ltda sp fratelli hermanos irmaos gebr gebruder sohne fils figli imoveis immobilien makelaars inmobiliaria immobiliare nieruchomosci
  storm hurricane typhoon cyclone tempete ouragan borrasca tormenta huracan sturm orkan tempesta uragano tempestade furacao orkaan sztorm huragan hms rms mv uss buque navire schiff nave navio schip statek
`);

// Job titles, in the languages we read: before a name they are its context, not its words
// ("Nurse Practitioner Chiara Benedetti", "Directora de Operaciones").
export const JOB_TITLES = words(`
  nurse practitioner manager director officer engineer consultant analyst designer developer assistant coordinator specialist supervisor president executive administrator accountant auditor architect attorney solicitor barrister paralegal pharmacist physician surgeon therapist dentist midwife paramedic sergeant constable detective captain lieutenant professor lecturer teacher clerk secretary surveyor inspector technician receptionist
  directora director gerente jefe jefa coordinador coordinadora consultor consultora analista ingeniero ingeniera abogado abogada enfermera enfermero tecnico tecnica responsable administrativo administrativa comercial
  directeur directrice chargee charge ingenieur conseiller conseillere consultante analyste infirmier infirmiere avocat avocate gestionnaire
  leiter leiterin geschaftsfuhrer geschaftsfuhrerin referent referentin sachbearbeiter sachbearbeiterin teamleiter teamleiterin abteilungsleiter abteilungsleiterin ingenieurin beraterin berater syndikusanwalt
  direttore direttrice ingegnere consulente responsabile impiegato impiegata infermiere infermiera
  diretor diretora engenheiro engenheira consultora analista enfermeiro assistente gestora
  projectleider adviseur directeur medewerker verpleegkundige
  kierownik dyrektor dyrektorka specjalista specjalistka analityk inzynier konsultant konsultantka rekruterka
`);

// Street types, word by word, so that a run of capitalised words naming a street is not taken
// for a person ("Hope Street", "Carrer de Verdi").
export const STREET_WORDS = words(`
  street st road rd lane ln avenue ave av drive close court ct way crescent cres terrace square sq parkway pkwy highway hwy boulevard blvd mews grove gardens row
  calle c avda avenida plaza pza paseo carrer rua plaça placa praza passeig camino cami ronda travesia travessera carretera ctra glorieta urbanizacion urb kalea etorbidea plaza enparantza
  rue bd boulevard allee chemin impasse quai cours route
  strasse str gasse weg allee platz ring damm ufer chaussee
  via viale piazza piazzale corso largo vicolo strada
  praca travessa estrada alameda avenida largo
  sokak sokagi sok cadde caddesi cad bulvar bulvari mahallesi mah
  laan straat plein gracht kade singel dijk steeg lungotevere ulica aleja plac osiedle rynek
`);

// Words at the start of a sentence or in a heading that are never names, though some lists of
// names carry them (and words that open a sentence so often that a name after them is read on
// its own).
export const NEVER = words(`
  i a an the this that these those there here it its we you he she they our your their his her my me us them
  el la los las un una unos unas lo le les un une des du de del ce cette ces der die das den dem ein eine einer il lo gli uno o os as um uma
  and or but if so then when while after before because since also however therefore
  hello hi hey dear thanks thank please regards best cheers yes no ok okay sure sorry note notes re fwd fw subject
  today tomorrow yesterday now soon later next last new old all any some each every other
  north south east west central upper lower great little saint san santa sao st
  team teams staff everyone everybody all colleagues folks guys
  customer client user admin support sales service manager director lead owner
  total subtotal amount date time status priority summary description title page section chapter part item items step steps
  api http https url json xml csv pdf html css sql id uuid ip
  address direccion domicilio adreca helbidea enderezo adresse anschrift indirizzo residenza morada endereco adres localidad poblacion ciudad provincia ville localite ort stadt citta localidade city town county country pais pays land paese
`);

// Particles that join the words of one name.
export const PARTICLES = words(`
  de del dela della delle dei degli di da das do dos du des la las le los lo y i e
  van von der den ter ten te zu zum zur
  bin ibn bint al el abu ben bat
  mac mc st ste
`);

// Words that open the name of a church, a town or a street named after a saint ("San Juan el
// Real", "São Paulo", "Sainte-Anne"): a run they open is no person.
export const SAINTS = words(`
  san santa santo sao saint sainte st ste sankt santi sant sint swiety swieta sw
`);

// Nouns that stand right before or after the name of a company, a shop or a venue in lower case
// ("il bar Da Gino", "o escritório Pinheiro Neto", "the Queen Victoria pub").
export const ORG_BESIDE = words(`
  bar pub cafe restaurant restaurante ristorante trattoria hotel hostel shop store tienda negozio loja winkel sklep
  empresa entreprise firma ditta azienda societa bedrijf firmy biuro agencia agence agentur agenzia agencia kantoor escritorio despacho cabinet studio
  brand marca marque marke merk company firm bank banco group groupe gruppo grupo team job build pipeline project projet proyecto progetto projeto project
  charity foundation fundacion fondation stiftung fondazione fundacao stichting fundacja
  storm hurricane typhoon cyclone tempete ouragan borrasca tormenta huracan sturm orkan tempesta uragano tempestade furacao orkaan sztorm huragan ship vessel buque navire schiff nave navio schip statek
`);
