// @ts-check
// Errors the tools show to the model; they explain what to do and never carry values.
export class ToolError extends Error {}
