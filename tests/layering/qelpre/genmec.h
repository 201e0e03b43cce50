// A stand-in for a header of the steps (see tests/layering/qelpre/input).
#pragma once
