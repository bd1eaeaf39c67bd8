// @ts-check
export class Transferring {
  constructor(value, list) {
    this.value = value;
    this.list = list;
  }
}

// A task returns `withTransfer(value, [arrayBuffer, ...])` to move large buffers back to the
// caller instead of copying them.
export function withTransfer(value, list) {
  return new Transferring(value, list);
}
