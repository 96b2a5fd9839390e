// The functions that can be on the stack while the game waits, for
// Asyncify's add-list (cmake/web.cmake). The game waits in the web host's
// sleep, which the stand-in PC reaches only through the host's virtual calls
// (platform/pc/dos.cpp, often inlined into the game's functions) and the run
// only through its call of the game, by its pointer (a function of no
// parameters and no result): Asyncify, told to ignore indirect calls, does
// not see those paths. So main and what it calls, directly or not, that makes
// such a call, and every function that the game (gridfall()) calls, directly
// or not, or that is the game's or the PC's and is called indirectly, and
// that makes an indirect call, are taken to be able to wait, with every
// function that calls one of them; the C and C++ libraries' own (operator
// new's handler, a stream's buffer) never reach the game's waits. Asyncify
// finds by itself the host's functions that call the sleep directly.
//
//   node waits.mjs WASM_OPT WASM_DIS PROGRAM.wasm FUNCTIONS IMPORTS
//
// PROGRAM.wasm is the game linked as the web build links it, without
// Asyncify and with the functions' names. FUNCTIONS gets the functions for
// the add-list, IMPORTS the imports that can wait (the sleep, the end of a
// run stopped inside the game, which never comes back, and a filmed frame,
// which waits for the page's encoder), each one a line.
import { execFileSync } from "node:child_process";
import fs from "node:fs";

const [wasmOpt, wasmDis, program, functions, imports] = process.argv.slice(2);
const run = (tool, args) => execFileSync(tool, args, { encoding: "utf8", maxBuffer: 256 << 20 });

// The names as binaryen writes them: "\28" for "(" and so on.
const unescape = name => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

// Each function's direct calls, both ways, and the functions that are called
// indirectly.
const callers = new Map(), callees = new Map(), targets = new Set();
const add = (map, from, to) => (map.get(from) || map.set(from, new Set()).get(from)).add(to);
for (const line of run(wasmOpt, [program, "--print-call-graph", "-o", "/dev/null"]).split("\n")) {
  const target = line.match(/^  "(.*)" \[style="filled, rounded"\];$/);
  if (target) targets.add(unescape(target[1]));
  const edge = line.match(/^\s*"(.*)" -> "(.*)"; \/\/ call$/);
  if (!edge) continue;
  const [caller, callee] = [unescape(edge[1]), unescape(edge[2])];
  add(callers, callee, caller);
  add(callees, caller, callee);
}

// The functions that make an indirect call, and those that make one of a
// function with no parameters and no result, as the run's call of the game.
const indirect = new Set(), callsVoid = new Set();
let current = null;
for (const line of run(wasmDis, [program]).split("\n")) {
  const func = line.match(/^ \(func \$(\S+)/);
  if (func) current = unescape(func[1]);
  else if (current && line.includes("(call_indirect")) {
    indirect.add(current);
    if (line.includes("(call_indirect (type $none_=>_none)")) callsVoid.add(current);
  }
}

// All that `from` reaches by following `edges`, no further than `ends`.
function reach(from, edges, ends = new Set()) {
  const found = new Set(from);
  const queue = [...from];
  while (queue.length) {
    const at = queue.pop();
    if (ends.has(at)) continue;
    for (const next of edges.get(at) || []) {
      if (found.has(next)) continue;
      found.add(next);
      queue.push(next);
    }
  }
  return found;
}

// C names have no parameters in them; the C++ library's are in std:: or
// __cxxabiv1::, or are its operators, behind their result's type if any.
const library = name => !name.includes("(") ||
                        /^(\S+ )?(std::|__cxxabiv1::|operator )/.test(name);
for (const needed of ["main", "gridfall()", "dos::bioskey(int)"]) {
  if (!indirect.has(needed) && !callees.has(needed)) {
    console.error(`waits.mjs: ${program} has no function ${needed}: were the names kept?`);
    process.exit(1);
  }
}
// The game may call its own functions and the PC's through pointers; the
// platform's are called through pointers by the run (the options, the hooks),
// which never waits in them, and by the PC, which calls the host's members
// (the paced host's sync, pause and wait_key, which call the web host's wait
// through its table, and a filmed run's host, which calls the host it films
// through its table): those can wait. A run stopped inside the game ends
// there (stop_run): what ends it never waits but for the sleep that never
// ends, which comes last (below).
const host_member = /^platform::(\(anonymous namespace\)::)?(paced_host|web_host|filmed_host)::(?!~)/;
const ends = new Set(["platform::stop_run(int)"]);
const reached = new Set([...reach(["gridfall()"], callees, ends),
                         ...[...targets].filter(f => !f.startsWith("platform::") ||
                                                     host_member.test(f))]);
const seeds = [...reached].filter(f => indirect.has(f) && !library(f));
const calling = [...reach(["main"], callees, ends)]
  .filter(f => callsVoid.has(f) && (f === "main" || !library(f)));
if (!calling.length) {
  console.error(`waits.mjs: nothing in ${program} calls the game: has wasm-dis changed its ` +
                "way of writing an indirect call's type?");
  process.exit(1);
}
// A run stopped inside the game is ended through pointers: stop_run calls
// the run's hook (end_stopped_run), which calls the host's park, the sleep
// that never ends. Asyncify finds park by itself; the two above it are on
// the stack as the program is parked, with all that calls stop_run.
const stopping = [...targets].filter(f => /::end_stopped_run\(int\)$/.test(f));
if (!stopping.length) {
  console.error(`waits.mjs: ${program} has no end_stopped_run(int) called through a pointer`);
  process.exit(1);
}
// The run's end tells the host that the run is over (finished, through its
// table), and a filmed run's host films its last frames then, which waits
// for the page's encoder as every frame does (web_film_frame).
const ending = [...callees.keys()].filter(f => /^platform::\(anonymous namespace\)::end_play\(int\)$/.test(f));
if (ending.length !== 1) {
  console.error(`waits.mjs: ${program} has no end_play(int) in the run`);
  process.exit(1);
}
const found = reach(["main", ...calling, ...seeds, "platform::stop_run(int)", ...stopping,
                     ...ending], callers);
fs.writeFileSync(functions, [...found].sort().join("\n") + "\n");
fs.writeFileSync(imports, "web_sleep\nweb_park\nweb_film_frame\n");
