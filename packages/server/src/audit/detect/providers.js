// @ts-check
// Credentials recognised by the format their provider gives them: a published prefix, a fixed
// length and alphabet, and a checksum where the format has one.
//
// Each rule: `type`, `re` (regex source, no capturing groups), `lead` (the length of the public
// prefix that a preview may show), `check(value)` returning false for a lookalike or the
// finding's severity. Rules sharing a prefix are ordered most specific first.

import { crcTokenValid, jwtState, placeholderLike, pypiValid } from './checks.js';

const live = () => ({ high: true });
const random = (lead) => (value) => (placeholderLike(value.slice(lead)) ? false : { high: true });
const testOrLive = (lead) => (value) => (placeholderLike(value.slice(lead)) ? false : { high: !/_test_/.test(value) });

const PROVIDER_RULES = [
  { type: 'aws_access_key', re: 'A(?:KIA|SIA)[A-Z2-7]{16}', lead: 4, check: random(4) },
  { type: 'google_api_key', re: 'AIza[0-9A-Za-z_\\-]{35}', lead: 4, check: random(4) },
  { type: 'google_oauth_token', re: 'ya29\\.[0-9A-Za-z_\\-]{30,2000}', lead: 5, check: random(5) },
  { type: 'google_oauth_token', re: '1//0[0-9A-Za-z_\\-]{40,500}', lead: 4, check: random(4) },
  {
    type: 'github_fine_grained_pat',
    re: 'github_pat_[A-Za-z0-9]{22}_[A-Za-z0-9]{59}',
    lead: 11,
    check: random(11),
  },
  { type: 'github_token', re: 'gh[pousr]_[A-Za-z0-9]{36}', lead: 4, check: (v) => crcTokenValid(v.slice(4)) && live() },
  { type: 'gitlab_runner_token', re: 'glrt-[0-9A-Za-z_\\-]{20,80}', lead: 5, check: random(5) },
  { type: 'gitlab_runner_token', re: 'GR1348941[0-9A-Za-z_\\-]{20}', lead: 9, check: random(9) },
  {
    type: 'gitlab_token',
    re: 'gl(?:pat|dt|ptt|soat|ft|imt|agent|oas)-[0-9A-Za-z_\\-.]{20,80}',
    lead: 6,
    check: random(6),
  },
  { type: 'npm_token', re: 'npm_[A-Za-z0-9]{36}', lead: 4, check: (v) => crcTokenValid(v.slice(4)) && live() },
  { type: 'pypi_token', re: 'pypi-AgE[A-Za-z0-9_\\-]{50,1000}', lead: 5, check: (v) => pypiValid(v) && live() },
  { type: 'rubygems_token', re: 'rubygems_[0-9a-f]{48}', lead: 9, check: random(9) },
  { type: 'docker_hub_pat', re: 'dckr_(?:pat|oat)_[A-Za-z0-9_\\-]{27,60}', lead: 9, check: random(9) },
  { type: 'databricks_token', re: 'dapi[0-9a-f]{32}(?:-\\d)?', lead: 4, check: random(4) },
  {
    type: 'anthropic_key',
    re: 'sk-ant-(?:api|admin|oat|ort)\\d{2}-[A-Za-z0-9_\\-]{80,120}',
    lead: 7,
    check: random(13),
  },
  { type: 'openrouter_key', re: 'sk-or-v1-[0-9a-f]{64}', lead: 9, check: random(9) },
  { type: 'openai_key', re: 'sk-(?:proj|svcacct|admin)-[A-Za-z0-9_\\-]{40,250}', lead: 3, check: random(8) },
  { type: 'openai_key', re: 'sk-[A-Za-z0-9]{20}T3BlbkFJ[A-Za-z0-9]{20}', lead: 3, check: random(3) },
  { type: 'stripe_secret_key', re: 'sk_(?:live|test)_[A-Za-z0-9]{24,247}', lead: 8, check: testOrLive(8) },
  { type: 'stripe_secret_key', re: 'rk_(?:live|test)_[A-Za-z0-9]{24,247}', lead: 8, check: testOrLive(8) },
  // Publishable keys (pk_live_, pk_test_) are public by design: they ship in web pages.
  { type: 'stripe_webhook_secret', re: 'whsec_[A-Za-z0-9+/]{32,88}={0,2}', lead: 6, check: random(6) },
  { type: 'huggingface_token', re: 'hf_[A-Za-z]{34}', lead: 3, check: random(3) },
  { type: 'huggingface_token', re: 'api_org_[A-Za-z]{34}', lead: 8, check: random(8) },
  { type: 'xai_key', re: 'xai-[A-Za-z0-9]{80}', lead: 4, check: random(4) },
  { type: 'groq_key', re: 'gsk_[A-Za-z0-9]{52}', lead: 4, check: random(4) },
  { type: 'perplexity_key', re: 'pplx-[A-Za-z0-9]{48}', lead: 5, check: random(5) },
  { type: 'replicate_key', re: 'r8_[A-Za-z0-9]{37}', lead: 3, check: random(3) },
  { type: 'square_token', re: 'EAAA[A-Za-z0-9_\\-]{60}', lead: 4, check: random(4) },
  { type: 'square_token', re: 'sq0(?:atp|csp|idp)-[0-9A-Za-z_\\-]{22,43}', lead: 7, check: random(7) },
  {
    type: 'paypal_braintree_token',
    re: 'access_token\\$(?:production|sandbox)\\$[0-9a-z]{16}\\$[0-9a-f]{32}',
    lead: 13,
    check: (v) => ({ high: v.includes('$production$') }),
  },
  { type: 'shopify_token', re: 'shp(?:at|ca|pa|ss)_[a-fA-F0-9]{32}', lead: 6, check: random(6) },
  { type: 'slack_token', re: 'xox[abposre]-[0-9]{6,}-[A-Za-z0-9\\-]{8,250}', lead: 5, check: random(5) },
  { type: 'slack_token', re: 'xapp-\\d-[A-Z0-9]{8,}-\\d{6,}-[a-f0-9]{32,}', lead: 5, check: random(5) },
  {
    type: 'slack_webhook',
    re: 'hooks\\.slack\\.com/(?:services|workflows|triggers)/T[A-Z0-9]{8,12}/[A-Z0-9]{8,12}/[A-Za-z0-9]{20,40}',
    lead: 0,
    check: random(0),
    preview: 'url',
  },
  {
    type: 'discord_webhook',
    re: 'discord(?:app)?\\.com/api/webhooks/\\d{17,20}/[A-Za-z0-9_\\-]{60,80}',
    lead: 0,
    check: random(0),
    preview: 'url',
  },
  { type: 'sendgrid_key', re: 'SG\\.[A-Za-z0-9_\\-]{22}\\.[A-Za-z0-9_\\-]{43}', lead: 3, check: random(3) },
  { type: 'twilio_api_key', re: 'SK[0-9a-f]{32}', lead: 2, check: random(2) },
  { type: 'mailgun_key', re: 'key-[0-9a-f]{32}', lead: 4, check: random(4) },
  { type: 'linear_key', re: 'lin_(?:api|oauth)_[A-Za-z0-9]{40}', lead: 8, check: random(8) },
  { type: 'notion_token', re: 'ntn_[0-9]{11}[A-Za-z0-9]{35}', lead: 4, check: random(4) },
  { type: 'notion_token', re: 'secret_[A-Za-z0-9]{43}', lead: 7, check: random(7) },
  { type: 'figma_token', re: 'figd_[A-Za-z0-9_\\-]{40,80}', lead: 5, check: random(5) },
  { type: 'doppler_token', re: 'dp\\.(?:pt|st|sa|ct|scim|audit)\\.[A-Za-z0-9]{40,44}', lead: 6, check: random(6) },
  { type: 'newrelic_key', re: 'NR(?:AK|II)-[A-Za-z0-9_\\-]{27,32}', lead: 5, check: random(5) },
  { type: 'newrelic_key', re: 'NRJS-[a-f0-9]{19}', lead: 5, check: random(5) },
  { type: 'planetscale_token', re: 'pscale_(?:tkn|pw|oauth)_[A-Za-z0-9_\\-.]{32,64}', lead: 10, check: random(10) },
  { type: 'flyio_token', re: 'FlyV1 fm[12][ar]?_[A-Za-z0-9+/=_\\-,]{60,4000}', lead: 10, check: random(10) },
  { type: 'flyio_token', re: 'fo1_[A-Za-z0-9_\\-]{43}', lead: 4, check: random(4) },
  {
    type: 'jwt',
    re: 'eyJ[A-Za-z0-9_\\-]{10,2000}\\.eyJ[A-Za-z0-9_\\-]{10,8000}\\.[A-Za-z0-9_\\-]{16,1000}',
    lead: 3,
    check: (v) => {
      const state = jwtState(v);
      return state !== null && { high: state.live };
    },
  },
  { type: 'private_key', re: 'AGE-SECRET-KEY-1[0-9A-Z]{58}', lead: 15, check: random(15) },
  { type: 'vault_token', re: 'hvs\\.[A-Za-z0-9_\\-]{24,250}', lead: 4, check: random(4) },
  { type: 'vault_token', re: 'hvb\\.[A-Za-z0-9_\\-]{100,250}', lead: 4, check: random(4) },
];

// One pass finds every rule. Rules are grouped under their first character, so that at most
// places the engine rejects the position with one test; a capturing group per rule tells which
// one matched. A match must not continue a longer word on its right.
const byFirst = new Map();
for (const rule of PROVIDER_RULES) {
  const first = rule.re[0];
  if (!byFirst.has(first)) byFirst.set(first, []);
  byFirst.get(first).push(rule);
}
const ORDER = [...byFirst.values()].flat();
const escape = (c) => (/[\w]/.test(c) ? c : `\\${c}`);
export const PROVIDER_RE = new RegExp(
  `(?:${[...byFirst].map(([first, rules]) => `${escape(first)}(?:${rules.map((r) => `(${r.re.slice(1)})`).join('|')})`).join('|')})(?![A-Za-z0-9])`,
  'g',
);

export function matchedRule(m) {
  for (let i = 1; i < m.length; i++) if (m[i] !== undefined) return ORDER[i - 1];
  return null;
}
