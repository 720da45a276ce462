// The one WebSocket to the host: requests with numbered replies, and pushes.
export class Connection {
  constructor(onPush, onClose) {
    this.onPush = onPush;
    this.onClose = onClose;
    this.pending = new Map();
    this.next = 1;
  }

  open() {
    return new Promise((resolve, reject) => {
      this.socket = new WebSocket(`ws://${location.host}/ws`);
      this.socket.onopen = () => resolve();
      this.socket.onerror = () => reject(new Error('The console cannot be reached.'));
      this.socket.onclose = () => {
        for (const { reject: fail } of this.pending.values()) fail(new Error('The console closed.'));
        this.pending.clear();
        this.onClose();
      };
      this.socket.onmessage = (event) => this.receive(JSON.parse(event.data));
    });
  }

  receive(message) {
    if (message.push) return this.onPush(message);
    const waiting = this.pending.get(message.reply);
    if (!waiting) return;
    this.pending.delete(message.reply);
    if (message.error !== undefined) waiting.reject(new Error(message.error));
    else waiting.resolve(message.result);
  }

  // Sends a request; the promise settles with its result. Requests do not wait for
  // each other: a command that opens a dialog answers only when the dialog ends.
  request(op, params = {}) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.socket.send(JSON.stringify({ ...params, rid: id, op }));
    });
  }
}
