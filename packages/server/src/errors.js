// @ts-check
// Every error text and status the service can send lives here, so that no reply ever carries
// the caller's text, a value found in it or a token: messages are fixed strings, and the few
// parameters they take are limits, names of fields or routes, and system error codes.

export class ServiceError extends Error {
  constructor(status, text, headers = undefined) {
    super(text);
    this.status = status;
    this.headers = headers;
  }
}

// A service error thrown in a worker thread crosses back as a plain record; its text was made
// here, in the worker's copy of this module.
export function reviveServiceError({ status, message, headers }) {
  return new ServiceError(status, message, headers ?? undefined);
}

const MB = 1024 * 1024;

// What the usual file-system errors mean to a user, after their code.
const CODE_MEANING = {
  ENOSPC: 'the disk is full',
  EDQUOT: 'the disk quota is used up',
  EROFS: 'the data folder is read-only',
  EACCES: 'no permission in the data folder',
  EPERM: 'no permission in the data folder',
  ENOTDIR: 'a file stands where the data folder should be',
  EIO: 'the disk reported an error',
  ELOCKED: 'another Oskra service is using it, so this one writes nothing to it',
};

// `holder`: for ELOCKED, the process id of the service that holds the store, when known.
function codeText(code, holder = null) {
  if (!code) return 'unknown error';
  if (code === 'ELOCKED' && holder)
    return `${code}: another Oskra service (process ${holder}) is using it, so this one writes nothing to it`;
  return CODE_MEANING[code] ? `${code}: ${CODE_MEANING[code]}` : code;
}

export const errors = {
  hostNotAllowed: () => new ServiceError(403, 'host not allowed: use 127.0.0.1 or localhost with the service port'),
  notFound: () => new ServiceError(404, 'no such endpoint'),
  methodNotAllowed: (allowed) => new ServiceError(405, `method not allowed (use ${allowed})`, { Allow: allowed }),
  unauthorized: () => new ServiceError(401, 'missing or invalid token', { 'WWW-Authenticate': 'Bearer' }),
  forbidden: () => new ServiceError(403, 'this token may not use this endpoint'),
  bodyTooLarge: (limitBytes) =>
    new ServiceError(413, `request body too large (limit ${Math.floor(limitBytes / MB)} MB)`),
  bodyNotJson: () => new ServiceError(400, 'request body is not valid JSON'),
  bodyNotObject: () => new ServiceError(400, 'request body must be a JSON object'),
  bodyTooDeep: (levels) => new ServiceError(400, `request body is nested too deeply (limit ${levels} levels)`),
  bodyAborted: () => new ServiceError(400, 'request body was cut short'),
  missingField: (name) => new ServiceError(400, `missing field: ${name}`),
  wrongType: (name, type) => new ServiceError(400, `field ${name} must be ${type}`),
  badPolicyAction: (actions) => new ServiceError(400, `policy actions must be one of ${actions.join(', ')}`),
  unknownMapping: () =>
    new ServiceError(
      404,
      'unknown mapping id: it expired, was forgotten, or the service was restarted without persistence',
    ),
  mappingFull: (limit) =>
    new ServiceError(507, `this mapping holds too many values (limit ${limit}); start a new mapping`),
  storeWriteFailed: (code, holder = null) =>
    new ServiceError(
      500,
      `could not save the mapping store (${codeText(code, holder)}), so nothing was masked; restoring still works`,
    ),
  storeNotRead: (code, holder = null) =>
    new ServiceError(
      503,
      `the mapping store could not be read yet (${codeText(code, holder)}); it is tried again every few seconds`,
      { 'Retry-After': '3' },
    ),
  numbersNotSaved: (code) =>
    new ServiceError(
      500,
      `could not save the token numbers in the data folder (${codeText(code)}), so nothing was masked; restoring still works`,
    ),
  agentRestoreOff: () =>
    new ServiceError(
      403,
      'restoring is turned off for AI tools (unmask mode "local"): the user restores in the Oskra app, or chooses another mode in its settings',
    ),
  noUnmaskFolder: () =>
    new ServiceError(500, 'restoring to a file needs the unmask folder, which this service was not given'),
  receiptFailed: (code) =>
    new ServiceError(500, `could not write the restored text into the unmask folder (${codeText(code)})`),
  restarting: () =>
    new ServiceError(503, 'the service is restarting with new settings; try again in a moment', { 'Retry-After': '2' }),
  badHandover: () => new ServiceError(400, 'a hand-over needs an absolute path and a key of 32 bytes in base64'),
  handoverFailed: (code) => new ServiceError(500, `could not write the hand-over of the mappings (${codeText(code)})`),
  busy: () => new ServiceError(503, 'the service is busy; try again shortly', { 'Retry-After': '2' }),
  auditNoModule: () => new ServiceError(400, 'choose a source to scan'),
  auditUnknownModule: () => new ServiceError(400, 'unknown scan source'),
  auditUnknownTarget: () => new ServiceError(400, 'unknown target for this source'),
  auditNoFolder: () => new ServiceError(400, 'Add a folder to scan first.'),
  auditBadFolder: () => new ServiceError(400, 'a chosen folder does not exist or is not a folder'),
  auditBadTier: () => new ServiceError(400, 'tier must be "fast" or "balanced"'),
  auditBadSince: () => new ServiceError(400, 'sinceDays must be a whole number of days, or null'),
  auditUnknownJob: () => new ServiceError(404, 'no such scan job'),
  auditUnknownRun: () => new ServiceError(404, 'no such audit run'),
  auditCancelled: () => new ServiceError(409, 'the scan was cancelled'),
  auditFailed: () => new ServiceError(500, 'the scan failed'),
  auditBadMode: () => new ServiceError(400, 'mode must be "copy" or "in-place"'),
  auditNoCopiesFolder: () =>
    new ServiceError(
      409,
      'redacted copies are written into the data folder, which this service was not given (OSKRA_AUDIT_DB)',
    ),
  auditStoreFailed: (code) => new ServiceError(500, `could not open the audit database (${code || 'unknown error'})`),
  modelFailed: () => new ServiceError(500, 'model detection failed; nothing was masked'),
  notBase64: (name) => new ServiceError(400, `field ${name} must be base64`),
  unsupportedFormat: (supported) =>
    new ServiceError(415, `unsupported file type: Oskra reads ${supported.join(', ')} files`),
  unsupportedBurn: (supported) =>
    new ServiceError(415, `permanent redaction works on ${supported.join(', ')} files only`),
  pdfEncrypted: () =>
    new ServiceError(422, 'this PDF is encrypted (password protected); save a copy without the password and try again'),
  pdfDamaged: () => new ServiceError(422, 'this PDF is damaged or is not a PDF'),
  pdfTooManyPages: (pages, limit) => new ServiceError(413, `this PDF has ${pages} pages; at most ${limit} are read`),
  tooManyRenderedPages: (pages, limit) =>
    new ServiceError(413, `this PDF has ${pages} pages; at most ${limit} can be read with OCR or redacted at once`),
  docxNotZip: () => new ServiceError(422, 'this .docx file is not a zip archive, so it is not a Word document'),
  docxDamaged: () => new ServiceError(422, 'this .docx file is damaged or is not a Word document'),
  docxTooLarge: (limitBytes) =>
    new ServiceError(413, `this .docx file unpacks to more than ${Math.floor(limitBytes / MB)} MB and is refused`),
  docxTooManyParagraphs: (limit) =>
    new ServiceError(413, `this .docx file has more than ${limit} paragraphs and is refused`),
  tableTooLarge: (limit) =>
    new ServiceError(
      413,
      `this document holds a table of more than ${limit} cells (rows times columns) and is refused`,
    ),
  rtfDamaged: () => new ServiceError(422, 'this .rtf file is damaged or is not an RTF document'),
  imageUndecodable: () =>
    new ServiceError(422, 'this image cannot be decoded (damaged, or not a PNG, JPEG or WebP image)'),
  imageTooLarge: (megapixels, limit) =>
    new ServiceError(413, `this image is too large (${megapixels} megapixels; at most ${limit})`),
  pdfImageTooLarge: (megapixels, limit) =>
    new ServiceError(
      413,
      `this PDF holds an image too large to draw (${megapixels} megapixels; at most ${limit}), so its pages cannot be read with OCR or redacted`,
    ),
  textTooLarge: (limitChars) =>
    new ServiceError(
      413,
      `this document holds more than ${Math.floor(limitChars / MB)} million characters of text and is refused`,
    ),
  ocrNotInstalled: () =>
    new ServiceError(
      422,
      'this document needs OCR, which is not available: it comes with the full model (Settings → Detection → Download full model) and runs at the High and Maximum intensities',
    ),
  ocrFailed: () => new ServiceError(422, 'OCR could not read this document'),
  burnStillReadable: (page) =>
    new ServiceError(
      422,
      `a value could still be read on page ${page} after redaction, so no copy was made: the page draws text that cannot be painted out safely`,
    ),
  documentUnreadable: () => new ServiceError(422, 'this document could not be read; it may be damaged'),
  documentTooSlow: () => new ServiceError(413, 'this document took too long to process and was stopped'),
  internal: () => new ServiceError(500, 'internal error'),
};

const STORE_UNUSABLE = {
  key: 'wrong key or damaged file',
  format: 'not a mapping store',
  'not a regular file': 'not a regular file',
  'too large': 'too large to be one',
};

// Lines for standard error. They carry counts, codes and ids, never text, values or tokens.
export const logText = {
  listening: (port, tier) => `listening on 127.0.0.1:${port} (tier=${tier})`,
  tierFallback: (requested) =>
    `tier ${requested} requested but this build carries no model runtime; detecting with the regex tier`,
  listenFailed: (port, code) => `cannot listen on 127.0.0.1:${port} (${code || 'unknown error'})`,
  badPort: () => 'OSKRA_PORT must be a port number between 1 and 65535',
  persistIncomplete: () =>
    'mapping store needs both OSKRA_PERSIST_PATH and OSKRA_PERSIST_PASS; keeping mappings in memory only',
  storeUnreadable: (why) =>
    `mapping store cannot be used (${STORE_UNUSABLE[why] ?? why}); it is set aside and the service starts with no mappings`,
  storeSetAside: (name) => `mapping store set aside as ${name}; it is kept until the mappings are forgotten`,
  storeDamaged: (dropped, sealed) =>
    `mapping store is damaged: ${dropped} mappings could not be read and are dropped, ${sealed} may be incomplete and are kept for restoring only; the damaged file is set aside`,
  storeTornTail: () => 'mapping store ended in an unfinished write, which is dropped',
  storeUnavailable: (code, holder = null) =>
    `mapping store could not be read (${codeText(code, holder)}); masking waits, and it is tried again every few seconds`,
  storeReadAgain: () => 'mapping store can be read again',
  storeLoaded: (mappings, expired) => `mapping store loaded: ${mappings} mappings (${expired} expired)`,
  storeNotWritable: (code, holder = null) =>
    `mapping store cannot be written (${codeText(code, holder)}): masks are refused until it can be, restoring keeps working`,
  storeWriteFailed: (code, holder = null) =>
    `mapping store write failed (${codeText(code, holder)}): masks are refused until it succeeds, restoring keeps working`,
  storeWritable: () => 'mapping store can be written again; what was held in memory is saved',
  numbersDamaged: () =>
    'token numbers file is damaged; numbering goes on from the numbers the mappings hold, and the file is written anew',
  numbersUnreadable: (code) =>
    `token numbers file could not be read (${codeText(code)}); masks are refused until it can be, restoring keeps working`,
  numbersNotSaved: (code) =>
    `token numbers could not be saved (${codeText(code)}): masks are refused until they can be, restoring keeps working`,
  handedOver: (count) => `handed ${count} mappings over to the next service`,
  tookOver: (count) => `took over ${count} mappings from the service before`,
  takeOverFailed: (code) =>
    `could not read the mappings handed over by the service before (${code || 'unknown error'})`,
  evicted: (count) => `memory cap reached: dropped ${count} least recently used mappings`,
  serverError: (code) => `server error (${code || 'unknown error'})`,
  parentGone: (pid) => `parent process ${pid} is gone; exiting`,
  requestFailed: (route, name) => `request to ${route} failed (${name})`,
  documentRead: (kind, bytes, pages, ms) => `document read: ${kind}, ${bytes} bytes, ${pages} pages, ${ms} ms`,
  documentBurned: (kind, pages, redactions, ms) =>
    `document redacted: ${kind}, ${pages} pages, ${redactions} areas, ${ms} ms`,
  documentFailed: (task, name) => `document ${task} failed (${name})`,
};
