// @ts-check
// The audit as the HTTP handlers see it: the database, the job runner and the home folder,
// opened on first use so a service that never audits never touches the database.

import os from 'node:os';
import { errors } from '../errors.js';
import { AuditJobs } from './jobs.js';
import { openStore } from './store.js';

export function createAudit({ config, log = /** @type {(line: string) => void} */ (() => {}), home = os.homedir() }) {
  let opened = null;
  return {
    get home() {
      return home;
    },
    open() {
      if (opened) return opened;
      let store;
      try {
        store = openStore(config.auditDb ?? ':memory:', { log });
      } catch (err) {
        throw errors.auditStoreFailed(err.code);
      }
      if (!config.auditDb) log('no OSKRA_AUDIT_DB given: audit runs are kept in memory only');
      opened = { store, jobs: new AuditJobs({ store, home, countries: config.countries, log }) };
      return opened;
    },
  };
}
