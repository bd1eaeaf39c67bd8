import { test } from 'node:test';
import assert from 'node:assert/strict';

import { unmaskRoot } from '../src/locations.js';

test('the unmask folder follows the data folder only when that is an absolute path, as the application does', () => {
  const home = { HOME: '/home/u' };
  const fallback = '/home/u/.local/share/studio.mq.oskra/unmask';
  const cases = [
    [{ OSKRA_DATA_DIR: '/srv/oskra' }, '/srv/oskra/unmask'],
    [{ OSKRA_DATA_DIR: '' }, fallback],
    [{ OSKRA_DATA_DIR: 'data' }, fallback],
    [{ OSKRA_DATA_DIR: 'data', OSKRA_UNMASK_ROOT: '/given/unmask' }, '/given/unmask'],
  ];
  for (const [env, expected] of cases) assert.equal(unmaskRoot({ ...home, ...env }), expected, JSON.stringify(env));
});
