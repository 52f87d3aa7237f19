{
    "GD": "imhere"
}
