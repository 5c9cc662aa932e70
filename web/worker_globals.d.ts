// SPDX-License-Identifier: MIT
// The names the page's workers use from the counter's module script, for the type check.
declare global {
  function createVentrik(settings: object): Promise<any>;
}
export {};
