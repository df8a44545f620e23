// The tables and settings views one context uses, owned by the context.
#pragma once
// Filled once the store and settings headers exist.
