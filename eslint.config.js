// One JavaScript style for the pages, the masking service, the MCP server and the tools: the
// recommended rules plus a few that catch real mistakes. Layout is prettier's (.prettierrc.json).
import js from "@eslint/js";
import globals from "globals";

export default [
  {
    ignores: ["**/node_modules/", "**/dist/", "build/", "apps/desktop/native/"],
  },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: "latest", sourceType: "module", globals: globals.node },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "no-unused-vars": [
        "error",
        { args: "after-used", argsIgnorePattern: "^_", caughtErrors: "none", ignoreRestSiblings: true },
      ],
      "no-empty": ["error", { allowEmptyCatch: true }],
      // Text and secret scanners match control characters and write escapes for readability.
      "no-control-regex": "off",
      "no-useless-escape": "off",
      // A variable set before a try and again in its catch is this code's way to say what a
      // failure leaves; an error rethrown with its own message on purpose carries no cause.
      "no-useless-assignment": "off",
      "preserve-caught-error": "off",
      eqeqeq: ["error", "smart"],
      "no-self-compare": "error",
      "no-unreachable-loop": "error",
      "no-constructor-return": "error",
      "no-new-native-nonconstructor": "error",
    },
  },
  {
    // The MCP launcher is a script without an extension.
    files: ["packages/mcp/oskra-mcp"],
  },
  {
    files: ["apps/desktop/src/**"],
    languageOptions: { globals: globals.browser },
  },
  {
    // Page tests hand functions to the browser, so both sets of names are in scope.
    files: ["apps/desktop/tests/**", "apps/desktop/bench/**"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
