{
    "GD": "learnreddo"
}
