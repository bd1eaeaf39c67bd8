// What the Audit panel shows, worked out from the service's replies: labels, rotation pages,
// ages, censored previews, the scan request and the count lines.

const PROVIDER_WORDS = [
  ["aws", "AWS"],
  ["google", "Google"],
  ["github", "GitHub"],
  ["gitlab", "GitLab"],
  ["npm", "npm"],
  ["pypi", "PyPI"],
  ["rubygems", "RubyGems"],
  ["databricks", "Databricks"],
  ["anthropic", "Anthropic"],
  ["openrouter", "OpenRouter"],
  ["openai", "OpenAI"],
  ["huggingface", "Hugging Face"],
  ["xai", "xAI"],
  ["groq", "Groq"],
  ["perplexity", "Perplexity"],
  ["cohere", "Cohere"],
  ["stripe", "Stripe"],
  ["square", "Square"],
  ["shopify", "Shopify"],
  ["slack", "Slack"],
  ["discord", "Discord"],
  ["telegram", "Telegram"],
  ["sendgrid", "SendGrid"],
  ["twilio", "Twilio"],
  ["mailgun", "Mailgun"],
  ["mailchimp", "Mailchimp"],
  ["postmark", "Postmark"],
  ["linear", "Linear"],
  ["notion", "Notion"],
  ["figma", "Figma"],
  ["doppler", "Doppler"],
  ["planetscale", "PlanetScale"],
];

const SPECIAL_LABELS = {
  aws_access_key: "AWS access key",
  google_api_key: "Google API key",
  google_oauth_token: "Google OAuth token",
  gcp_service_account: "GCP service account",
  github_fine_grained_pat: "GitHub fine-grained PAT",
  docker_hub_pat: "Docker Hub PAT",
  replicate_key: "Replicate token",
  paypal_braintree_token: "Braintree token",
  twilio_api_key: "Twilio API key",
  newrelic_key: "New Relic key",
  flyio_token: "Fly.io token",
  vault_token: "Vault token",
  sentry_dsn: "Sentry DSN",
  jwt: "JWT",
  private_key: "Private key",
  connection_string: "Connection string",
  credentialed_url: "URL with password",
  presigned_url: "Presigned URL",
  url_credential: "Credential in URL",
  generic_secret: "Secret",
  classified_secret: "Likely secret",
  high_entropy_secret: "High-entropy secret",
};

export const SECRET_TYPES = [
  "aws_access_key",
  "google_api_key",
  "google_oauth_token",
  "gcp_service_account",
  "github_token",
  "github_fine_grained_pat",
  "gitlab_token",
  "gitlab_runner_token",
  "npm_token",
  "pypi_token",
  "rubygems_token",
  "docker_hub_pat",
  "databricks_token",
  "anthropic_key",
  "openrouter_key",
  "openai_key",
  "huggingface_token",
  "xai_key",
  "groq_key",
  "perplexity_key",
  "replicate_key",
  "cohere_key",
  "stripe_secret_key",
  "stripe_publishable_key",
  "stripe_webhook_secret",
  "square_token",
  "paypal_braintree_token",
  "shopify_token",
  "slack_token",
  "slack_webhook",
  "discord_webhook",
  "telegram_bot_token",
  "sendgrid_key",
  "twilio_api_key",
  "mailgun_key",
  "mailchimp_key",
  "postmark_token",
  "linear_key",
  "notion_token",
  "figma_token",
  "doppler_token",
  "newrelic_key",
  "planetscale_token",
  "flyio_token",
  "vault_token",
  "sentry_dsn",
  "jwt",
  "private_key",
  "connection_string",
  "credentialed_url",
  "presigned_url",
  "url_credential",
  "generic_secret",
  "classified_secret",
  "high_entropy_secret",
];

// The provider's own spelling, then the rest of the key in lower case.
function providerLabel(type) {
  for (const [word, name] of PROVIDER_WORDS) {
    if (type === word || type.startsWith(`${word}_`))
      return [name, ...type.slice(word.length + 1).split("_")].join(" ").trim();
  }
  return null;
}

export const SECRET_LABELS = Object.fromEntries(SECRET_TYPES.map((t) => [t, SPECIAL_LABELS[t] ?? providerLabel(t)]));

export function credLabel(type) {
  return SECRET_LABELS[type] ?? String(type).replaceAll("_", " ");
}

const GITHUB_TOKENS = "https://github.com/settings/tokens";
const GCP_CREDENTIALS = "https://console.cloud.google.com/apis/credentials";
const STRIPE_KEYS = "https://dashboard.stripe.com/apikeys";

const ROTATE_URLS = {
  aws_access_key: "https://console.aws.amazon.com/iam/home#/security_credentials",
  google_api_key: GCP_CREDENTIALS,
  gcp_service_account: GCP_CREDENTIALS,
  github_token: GITHUB_TOKENS,
  github_fine_grained_pat: GITHUB_TOKENS,
  gitlab_token: "https://gitlab.com/-/user_settings/personal_access_tokens",
  npm_token: "https://www.npmjs.com/settings/~/tokens",
  pypi_token: "https://pypi.org/manage/account/#api-tokens",
  anthropic_key: "https://console.anthropic.com/settings/keys",
  openrouter_key: "https://openrouter.ai/settings/keys",
  openai_key: "https://platform.openai.com/api-keys",
  huggingface_token: "https://huggingface.co/settings/tokens",
  xai_key: "https://console.x.ai/",
  groq_key: "https://console.groq.com/keys",
  perplexity_key: "https://www.perplexity.ai/settings/api",
  replicate_key: "https://replicate.com/account/api-tokens",
  stripe_secret_key: STRIPE_KEYS,
  stripe_publishable_key: STRIPE_KEYS,
  stripe_webhook_secret: "https://dashboard.stripe.com/webhooks",
  slack_token: "https://api.slack.com/apps",
  sendgrid_key: "https://app.sendgrid.com/settings/api_keys",
  twilio_api_key: "https://console.twilio.com/us1/account/keys-credentials/api-keys",
  linear_key: "https://linear.app/settings/api",
  notion_token: "https://www.notion.so/my-integrations",
  figma_token: "https://www.figma.com/developers/api#access-tokens",
  sentry_dsn: "https://sentry.io/settings/projects/",
};

// A type without a page of its own still gets a way to find one.
export function rotateUrlFor(type) {
  return ROTATE_URLS[type] ?? `https://www.google.com/search?q=rotate+${encodeURIComponent(credLabel(type))}`;
}

export function timeAgo(
  ms,
  now = Date.now(),
  dateText = (t) => new Date(t).toLocaleDateString(undefined, { dateStyle: "short" }),
) {
  const s = Math.max(0, Math.round((now - ms) / 1000));
  if (s < 60) return "just now";
  const m = Math.round(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.round(m / 60);
  if (h < 24) return `${h}h ago`;
  return dateText(ms);
}

/** A preview cut where its censor bar goes: null when it has no "…". */
export function censorParts(preview) {
  const text = String(preview ?? "");
  const first = text.indexOf("…");
  if (first < 0) return null;
  const second = text.indexOf("…", first + 1);
  return { before: text.slice(0, first), after: text.slice(first + 1, second < 0 ? text.length : second) };
}

/** Chosen unless the source has a chosen set without it, or, without one, it is off by default. */
export function targetOn(target, chosen) {
  return chosen ? chosen.has(target.id) : target.defaultOn !== false;
}

export function defaultTargets(source) {
  return new Set((source.targets ?? []).filter((t) => t.defaultOn !== false).map((t) => t.id));
}

export function sourceStateWord(source) {
  if (!source.present) return "not found";
  const n = source.targets?.length ?? 0;
  if (n) return `${n} ${n === 1 ? "target" : "targets"}`;
  return "ready";
}

export function scanRequest(selected, chosen, sinceDays, tier) {
  const targets = {};
  if (chosen && chosen.size > 0) targets[selected] = [...chosen];
  return { modules: [selected], targets, sinceDays, tier: tier || "fast" };
}

export function countText(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

export function sourceTitles(ids, modules) {
  return (ids ?? []).map((id) => modules.find((m) => m.id === id)?.title ?? id);
}

const SKIPPED_SHOWN = 3;
const REDACT_NOTE =
  "Redaction masks what Oskra finds in the AI-tool histories, in the files themselves or in copies in Oskra's data folder. No unmasked copy is kept.";

/** The files of a run's findings that redaction leaves as they are, as the run names them. */
function leftFiles(state) {
  const list = Array.isArray(state?.notRewritten) ? state.notRewritten : [];
  return list.filter((n) => n && typeof n.src === "string" && n.src && typeof n.why === "string" && n.why);
}

/**
 * Which files of the shown run the redaction does not rewrite, and why, grouped by the reason;
 * empty when it rewrites them all.
 */
function notRewrittenNote(state) {
  const left = leftFiles(state);
  if (left.length === 0) return "";
  const byWhy = new Map();
  for (const { src, why } of left.slice(0, SKIPPED_SHOWN)) byWhy.set(why, [...(byWhy.get(why) ?? []), src]);
  const named = [...byWhy].map(([why, srcs]) => `${srcs.join(", ")} (${why})`);
  const more = left.length > SKIPPED_SHOWN ? `; ${left.length - SKIPPED_SHOWN} more` : "";
  return `Redaction rewrites the AI-assistant histories only. It leaves as they are: ${named.join("; ")}${more}. Rotate those secrets, then remove them there yourself.`;
}

/** The footer before a redaction of the shown run. */
export function redactionIntro(state) {
  return notRewrittenNote(state) || REDACT_NOTE;
}

/**
 * What the footer says after a redaction: how many values were masked and where they went, which
 * histories were left as they were, with the reason, and which files of the shown run (`state`)
 * the redaction does not rewrite.
 */
export function redactionNote(mode, reply, state = null) {
  const list = (Array.isArray(reply) ? reply : []).filter((r) => r && typeof r === "object");
  const total = list.reduce((n, r) => n + (Number(r.masked) || 0), 0);
  const skipped = list.filter((r) => typeof r.skipped === "string" && r.skipped);
  const left = notRewrittenNote(state);
  let note;
  if (total === 0)
    note = skipped.length
      ? "Nothing was masked."
      : left
        ? "Nothing to mask in the AI-assistant histories."
        : "Nothing to mask: no credentials or personal data found in the histories.";
  else if (mode === "copy") {
    const outDir = list.find((r) => typeof r.outDir === "string" && r.outDir)?.outDir;
    note = `Masked ${total} item(s) into copies in ${outDir ?? "Oskra's data folder"}; the originals are unchanged.`;
  } else note = `Masked ${total} item(s) in place; no unmasked copy was kept.`;
  if (skipped.length) {
    const named = skipped.slice(0, SKIPPED_SHOWN).map(
      (r) =>
        `${String(r.source ?? "")
          .split("/")
          .pop()} (${r.skipped})`,
    );
    if (skipped.length > SKIPPED_SHOWN) named.push(`${skipped.length - SKIPPED_SHOWN} more`);
    note = `${note} Left as they were: ${named.join(", ")}.`;
  }
  return left ? `${note} ${left}` : note;
}
