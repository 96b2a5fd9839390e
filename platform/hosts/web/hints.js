//# allFunctionsCalledOnLoad
// (The line above asks the browser to compile all of gridfall.js as it
// downloads, rather than each function when it is first called.)
