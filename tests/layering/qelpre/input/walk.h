// A stand-in for a header of the reading layer.
#pragma once
