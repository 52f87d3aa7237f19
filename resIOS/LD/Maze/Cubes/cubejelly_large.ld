{
    "GD": "cubejelly_large"
}
