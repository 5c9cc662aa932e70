// SPDX-License-Identifier: MIT
// LPT1.PDF, the typeset copy of the latest printout, made in the page as the terminal program
// makes its own: the workbench's code lays the printout out (LatestPrintoutLayout, in the
// WebAssembly module) and jsPDF draws the lines in DejaVu Sans Mono, embedded with the glyphs
// they use. The numbers the layout needs come from that font file, as the terminal program's
// come from the same file. jsPDF and the font are fetched when the first PDF is asked for, so
// that they never slow down the workbench's start.
'use strict';

window.printoutPdf = (() => {
  const kFontFile = 'DejaVuSansMono.ttf';
  const kFontName = 'DejaVuSansMono';

  const loadScript = (source) => new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = source;
    script.onload = resolve;
    script.onerror = () => {
      script.remove();
      reject(new Error(`${source} could not be loaded`));
    };
    document.head.appendChild(script);
  });

  // The font file as the base64 text jsPDF takes.
  const fetchFont = async () => {
    const response = await fetch(kFontFile);
    if (!response.ok) throw new Error(`${kFontFile} could not be loaded`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
  };

  // A module instance that only lays out: it never runs the workbench, so it serves whether
  // the workbench runs, has ended or has failed. It is made of the module kovadrin-boot.js
  // compiled when the page loaded.
  const layoutModule = () => new Promise((resolve, reject) => {
    const settings = { page: {}, print: () => {}, printErr: (text) => console.warn(text) };
    if (window.kovadrinBoot) {
      settings.instantiateWasm = (imports, receiveInstance) => {
        window.kovadrinBoot.wasm
          .then((module) => WebAssembly.instantiate(module, imports)
            .then((instance) => receiveInstance(instance, module)))
          .catch(reject);
        return {};
      };
    }
    createKovadrin(settings).then(resolve, reject);
  });

  // jsPDF, the font and the layout's module; tried again on the next request when any of them
  // could not be had.
  let tools = null;
  const loadTools = () => {
    if (!tools) {
      tools = Promise.all([
        window.jspdf ? Promise.resolve() : loadScript('jspdf.umd.min.js'),
        fetchFont(),
        layoutModule(),
      ]).then(([, font, module]) => ({ JsPdf: window.jspdf.jsPDF, font, module }));
      tools.catch(() => { tools = null; });
    }
    return tools;
  };

  // The layout of the print file's latest printout, from the workbench's code: the bytes
  // within its bounds ({ begin, end }), or without them the file's last complete page.
  const layOut = (module, printFile, bounds, font) => {
    const input = module._malloc(Math.max(printFile.length, 1));
    if (!input) throw new Error('no memory for the printout');
    let output;
    try {
      module.HEAPU8.set(printFile, input);
      output = module._LatestPrintoutLayout(input, printFile.length, bounds ? bounds.begin : -1,
        bounds ? bounds.end : -1, font.unitsPerEm, font.yMin, font.yMax, font.advance);
    } finally {
      module._free(input);
    }
    if (!output) throw new Error('no memory for the printout\'s layout');
    const heap = module.HEAPU8;  // the memory may have grown meanwhile
    const json = new TextDecoder().decode(heap.subarray(output, heap.indexOf(0, output)));
    module._free(output);
    return JSON.parse(json);
  };

  // The PDF of the latest printout in the print file's bytes (within its bounds, when the page
  // knows them), or null when it holds none.
  const make = async (printFile, bounds) => {
    if (!printFile || printFile.length === 0) return null;
    const { JsPdf, font, module } = await loadTools();
    const pdf = new JsPdf({ unit: 'pt', compress: true, putOnlyUsedFonts: true });
    pdf.addFileToVFS(kFontFile, font);
    pdf.addFont(kFontFile, kFontName, 'normal', 'Identity-H');
    pdf.setFont(kFontName, 'normal');
    const parsed = pdf.getFont().metadata;
    const layout = layOut(module, printFile, bounds, {
      unitsPerEm: parsed.head.unitsPerEm,
      yMin: parsed.head.yMin,
      yMax: parsed.head.yMax,
      advance: parsed.hmtx.forGlyph(parsed.characterToGlyph('M'.charCodeAt(0))).advance,
    });
    if (layout.sheets.length === 0) return null;
    pdf.deletePage(1);  // made before the layout gave the paper's size
    pdf.setFontSize(layout.fontSize);
    for (const sheet of layout.sheets) {
      pdf.addPage([layout.width, layout.height], 'portrait');
      // jsPDF measures down from the paper's top edge.
      for (const line of sheet)
        pdf.text(line.text, line.x, layout.height - line.baseline,
          { horizontalScale: layout.scaling / 100 });
    }
    return new Uint8Array(pdf.output('arraybuffer'));
  };

  return { make };
})();
